#include "ui/messages.h"

#include <array>
#include <cstdio>

namespace pellam {
namespace {

constexpr std::array<const char*, 14> kMessagesJapanese{
    "ファイルの読み込みでエラーが発生しました。",
    "ファイルの書込みでエラーが発生しました。",
    "ポートがオープン出来ませんでした。",
    "TOLV-USBが見つかりません。",
    "中断しました",
    "データの読込でエラーが発生しました。",
    "データの書込でエラーが発生しました。",
    "データの比較でエラーが発生しました。",
    "データ比較ＯＫ!",
    "エラーは見つかりませんでした。",
    "EEPデバイスの電源が制御できません。",
    "アドレスが範囲外です。正しいアドレスを入力してください。",
    "16ビットモードで奇数アドレスが指定されました。16ビットモードでは、アドレスは偶数になるようにし"
    "てください。",
    "ポートがオープンされていません。",
};

constexpr std::array<const char*, 14> kMessagesEnglish{
    "File read error.",
    "File write error.",
    "Port open error.",
    "TOLV-USB not found.",
    "Aborted",
    "Data read error.",
    "Data write error.",
    "Data compare error.",
    "Data compare OK!",
    "No error found.",
    "Can not control power of EEP device",
    "Address range error.",
    "Address align error.",
    "Port is not opened.",
};

constexpr std::array<const char*, 3> kStatusJapanese{
    "データ読み込み中・・・",
    "データ書き込み中・・・",
    "データ比較中・・・",
};

constexpr std::array<const char*, 3> kStatusEnglish{
    "Data Reading...",
    "Data Writing...",
    "Data Checking...",
};

template <std::size_t N>
std::string Lookup(const std::array<const char*, N>& table, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return {};
    }
    return table[static_cast<std::size_t>(index)];
}

}  // namespace

std::string MessageTexts::MessageText(int index) const {
    return japanese_ ? Lookup(kMessagesJapanese, index) : Lookup(kMessagesEnglish, index);
}

std::string MessageTexts::StatusText(int index) const {
    return japanese_ ? Lookup(kStatusJapanese, index) : Lookup(kStatusEnglish, index);
}

std::string MessageTexts::MismatchText(int address, int bufferByte, int chipByte) const {
    char text[96];
    std::snprintf(text, sizeof text,
                  japanese_ ? "アドレス:%05Xh,バッファ:%02Xh,データ:%02Xh"
                            : "Address:%05Xh,buffer:%02Xh,data:%02Xh",
                  static_cast<unsigned>(address), static_cast<unsigned>(bufferByte),
                  static_cast<unsigned>(chipByte));
    return text;
}

std::string MessageTexts::ExcessLeftOutText(int loadedBytes) const {
    char text[160];
    std::snprintf(
        text, sizeof text,
        japanese_ ? "ファイルの先頭%dバイトを読み込みました。残りはデバイスの容量を超えています。"
                  : "Loaded the first %d bytes of the file; the rest lies beyond the chip.",
        loadedBytes);
    return text;
}

}  // namespace pellam
