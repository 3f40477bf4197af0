#include "ui/messages.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(Messages, TablesHoldTheExactTexts) {
    MessageTexts japanese(true);
    MessageTexts english(false);
    EXPECT_EQ(japanese.MessageText(kDataCompareOk), "データ比較ＯＫ!");
    EXPECT_EQ(japanese.MessageText(kAborted), "中断しました");
    EXPECT_EQ(english.MessageText(kPowerControlError), "Can not control power of EEP device");
    EXPECT_EQ(english.MessageText(kPortNotOpened), "Port is not opened.");
    EXPECT_EQ(japanese.StatusText(kStatusReading), "データ読み込み中・・・");
    EXPECT_EQ(english.StatusText(kStatusChecking), "Data Checking...");
    EXPECT_EQ(english.MessageText(14), "");
}

TEST(Messages, MismatchLineInBothLanguages) {
    EXPECT_EQ(MessageTexts(true).MismatchText(0x1A2B, 0x5A, 0xFF),
              "アドレス:01A2Bh,バッファ:5Ah,データ:FFh");
    EXPECT_EQ(MessageTexts(false).MismatchText(0x1A2B, 0x5A, 0xFF),
              "Address:01A2Bh,buffer:5Ah,data:FFh");
}

}  // namespace
}  // namespace pellam
