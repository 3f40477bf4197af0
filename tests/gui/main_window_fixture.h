// The real main window over a simulated bench, with its settings file in a folder of its own,
// and a watcher that answers every modal window it opens so that no test waits for a user.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AboutFrm.h"
#include "CmpErrFrm.h"
#include "MainFrm.h"
#include "ProgFrm.h"
#include "catalogue/catalogue.h"
#include "chips/device_session.h"
#include "grid/HexGrid.h"
#include "link/tracing_driver.h"
#include "sim/simulated_bench.h"

namespace pellam {

// Answers modal windows as they come up: message boxes with OK (their texts are kept), questions
// with `questionAnswer` (their texts are kept), the About box with OK (its version is kept), the
// compare-error dialog with "継続(&C)", and any other modal window through `otherModal` (file
// dialogs) or, without it, by closing it.
class ModalWatcher {
public:
    ModalWatcher() {
        timer_.setInterval(0);  // every pass of any event loop, nested ones too
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    bool answering = true;  // false: modal windows stay open
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    QMessageBox::StandardButton questionAnswer = QMessageBox::No;
    std::vector<std::string> aboutVersions;
    int mismatches = 0;
    std::vector<std::string> otherModals;  // object names of the other modal windows answered
    std::function<void(QWidget&)> otherModal;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!answering || !modal || !modal->isVisible()) {
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (!ok) {
                questions.push_back(box->text().toStdString());
                ASSERT_NE(box->button(questionAnswer), nullptr) << box->text().toStdString();
                box->button(questionAnswer)->click();
                return;
            }
            EXPECT_EQ(box->windowTitle().toStdString(), "Pellam USB");
            messages.push_back(box->text().toStdString());
            ok->click();
        } else if (auto* about = qobject_cast<TAboutForm*>(modal)) {
            aboutVersions.push_back(about->VerStr->text().toStdString());
            about->findChild<QPushButton*>("BitBtn1")->click();
        } else if (qobject_cast<TCmpErrForm*>(modal)) {
            ++mismatches;
            modal->findChild<QPushButton*>("BitBtn1")->click();
        } else {
            otherModals.push_back(modal->objectName().toStdString());
            if (otherModal) {
                otherModal(*modal);
            } else {
                modal->close();
            }
        }
    }

    QTimer timer_;
};

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The window as the program creates it, over `bench` (traced) or `driver`, shown and
    // activated.
    void start(std::vector<std::string> arguments = {}) {
        MainFormSetup setup;
        setup.arguments = std::move(arguments);
        setup.settingsPath = settingsPath();
        setup.executableFolder = folder.path().toStdString();
        window =
            std::make_unique<TMainForm>(driver ? *driver : static_cast<ProgrammerDriver&>(tracer),
                                        bench.clock(), std::move(setup));
        window->show();
        window->activateWindow();
        // The box of a start-up file that failed may come up first and take the activation;
        // once it is answered the window is activated again, as a window manager would.
        ASSERT_TRUE(QTest::qWaitFor([this] {
            if (!window->isActiveWindow() && !QApplication::activeModalWidget()) {
                window->activateWindow();
            }
            return window->isActiveWindow();
        }));
        QCoreApplication::processEvents();  // the first activation's own work
    }
    // Closes the window as the user would (which saves the settings) and starts it again.
    void restart(std::vector<std::string> arguments = {}) {
        stop();
        start(std::move(arguments));
    }
    void stop() {
        ASSERT_TRUE(window->close());
        window.reset();
    }

    std::string settingsPath() const { return path("pellam.ini"); }
    std::string path(const char* name) const {
        return QDir(folder.path()).filePath(QString::fromUtf8(name)).toStdString();
    }
    void writeFile(const std::string& name, const std::string& contents) const {
        QFile file(QString::fromStdString(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents.data(), static_cast<qint64>(contents.size()));
    }
    std::string readFile(const std::string& name) const {
        QFile file(QString::fromStdString(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // A user's choice in the chip type list.
    void chooseChip(int row) {
        window->ChipType->setCurrentIndex(row);
        emit window->ChipType->activated(row);
    }
    // One BRASK-10 with `chip` holding `contents`, the window started on that chip type and its
    // image filled with `fill`.
    std::shared_ptr<sim::SimulatedUnit> startOnChip(const char* chip,
                                                    const std::vector<std::uint8_t>& contents,
                                                    std::uint8_t fill) {
        auto unit = bench.Attach(sim::UnitModel::Brask10, 0, chip);
        EXPECT_TRUE(unit->SetChipMemory(contents));
        start();
        chooseChip(FindChipRow(chip));
        window->dataBuffer().fill(fill);
        window->Grid->refresh();
        return unit;
    }
    // Runs `action` inside the first step of the running command that lets events through.
    void duringCommand(std::function<void()> action) {
        auto* gauge = window->ProgForm->findChild<QProgressBar*>("ProgressBar");
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(gauge, &QProgressBar::valueChanged, [once, action](int value) {
            if (value > 0) {
                QObject::disconnect(*once);
                action();
            }
        });
    }
    // Runs what the event loop holds now, and what that queues in turn, so a test sees what
    // followed instead of waiting a fixed time for it: a zero timer fires after everything queued
    // before it.
    static void settle() {
        for (int round = 0; round < 2; ++round) {
            bool reached = false;
            QTimer::singleShot(0, [&reached] { reached = true; });
            ASSERT_TRUE(QTest::qWaitFor([&reached] { return reached; }));
        }
    }
    void clickToolButton(QAction* action) {
        QTest::mouseClick(window->ToolBar->widgetForAction(action), Qt::LeftButton);
    }
    std::vector<std::uint8_t> image(int size) const {
        const DataBuffer& buffer = window->dataBuffer();
        return {buffer.begin(), buffer.begin() + size};
    }
    std::string cellText(int dataRow, int column) const {
        return window->Grid->model()->index(dataRow, column).data().toString().toStdString();
    }
    std::string status() const { return window->statusText().toStdString(); }
    std::string checksum() const { return window->StatusPanel1->text().toStdString(); }
    std::string takeTrace() {
        std::string text = trace.str();
        trace.str("");
        return text;
    }

    static std::vector<std::uint8_t> Pattern(int size, int seed = 0) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) {
            bytes[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>((i * 7 + i / 251 + seed) % 256);
        }
        return bytes;
    }

    QTemporaryDir folder;
    sim::SimulatedBench bench;
    std::ostringstream trace;
    TracingDriver tracer{bench, trace};
    ProgrammerDriver* driver = nullptr;  // in place of the traced bench
    ModalWatcher watcher;
    std::unique_ptr<TMainForm> window;
};

}  // namespace pellam
