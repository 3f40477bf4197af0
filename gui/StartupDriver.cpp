/*
 * Opens the driver the program starts on, in up to three tries: as the command line asks, then
 * without the trace file, then with no files at all. Each new try gets a fresh HostDriver, so
 * nothing of a failed one is carried over. The user is told of ignored options first, one message
 * each, and then of a failed first try in a single message.
 */
#include "StartupDriver.h"

#include <QCoreApplication>
#include <QString>

namespace pellam {
namespace {

// A translated sentence, then the details as they came.
QString WithDetail(const QString& sentence, const std::string& detail) {
    return sentence + QLatin1Char('\n') + QString::fromStdString(detail);
}

}  // namespace

// The details (file names, option names, the bench's own words) follow a translated sentence.
std::unique_ptr<HostDriver> OpenStartupDriver(const CommandLine& commandLine,
                                              const std::function<void(const QString&)>& tell) {
    for (const std::string& error : commandLine.errors) {
        tell(WithDetail(
            QCoreApplication::translate("StartupDriver", "コマンドラインの指定を無視しました。"),
            error));
    }
    auto host = std::make_unique<HostDriver>();
    const Result<void> opened = host->Open(commandLine.benchFile, commandLine.traceFile);
    if (opened) {
        return host;
    }
    // Refers into opened, not into the host replaced below; both messages quote this first
    // failure, whichever fallback is used.
    const std::string& error = opened.error().reason;
    QString text;
    host = std::make_unique<HostDriver>();
    // Without a trace file this would repeat the try that just failed. Success here shows that the
    // bench opens, so the message names the trace file.
    if (!commandLine.traceFile.empty() && host->Open(commandLine.benchFile, "")) {
        text = WithDetail(QCoreApplication::translate(
                              "StartupDriver", "ドライバのトレースファイルに書き込めません。"),
                          error) +
               QStringLiteral("\n\n") +
               QCoreApplication::translate("StartupDriver", "トレースなしで動作します。");
    } else {
        host = std::make_unique<HostDriver>();
        // Without files there is nothing that can fail to open.
        static_cast<void>(host->Open("", ""));
        text = WithDetail(QCoreApplication::translate("StartupDriver",
                                                      "シミュレーションベンチを開けません。"),
                          error) +
               QStringLiteral("\n\n") +
               (host->simulated() ? QCoreApplication::translate(
                                        "StartupDriver", "内蔵のシミュレーションベンチを使います。")
                                  : QCoreApplication::translate(
                                        "StartupDriver",
                                        "このコンピュータにつながっているプログラマを使います。"));
    }
    tell(text);
    return host;
}

}  // namespace pellam
