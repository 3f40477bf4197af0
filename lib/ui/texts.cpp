/*
 * Holds the texts in Japanese and English and fills in their arguments. A TextId serves directly
 * as the index into kTexts, so the table's order is part of the lookup, and a compile-time walk
 * over the table refuses a build in which an entry sits anywhere but at its id's number. Both Text
 * overloads end in one pass over the chosen pattern, which copies it and puts an argument where a
 * marker such as %1 stands. The language comes from the MessageTexts object on each call; the
 * table itself is constant.
 */
#include <array>
#include <span>

#include "ui/messages.h"

namespace pellam {
namespace {

// One text in both languages with its id beside it. The id takes no part in a lookup; it is there
// so that InTextIdOrder can prove the entry's place. The pointers are to string literals, which
// live as long as the program, so an entry owns nothing.
struct TextPair {
    // Must equal the entry's index in kTexts. A new TextId therefore needs its entry at the same
    // place in the table as in the enum, not simply at the end; anything else stops the build at
    // the static_assert below.
    TextId id;
    // Both languages share one numbering of the arguments, so a translation may move the markers
    // but not change what they mean. SerialFieldOutside has %2 before %1 in Japanese and %1 before
    // %2 in English, and the caller passes byte count, address and range in the same order for
    // both.
    const char* japanese;
    // A pattern need not use every argument, nor use one just once: LooksLikeRecordsExtension
    // takes %1 and %3 and skips %2, and its Japanese text has %1 twice. An argument without a
    // marker is dropped silently.
    const char* english;
};

// In the order of TextId. %1 to %9 stand for the arguments, in either language's word order.
constexpr std::array<TextPair, kTextCount> kTexts{{
    {TextId::FileReadError, "ファイルの読み込みでエラーが発生しました。", "File read error."},
    {TextId::FileWriteError, "ファイルの書込みでエラーが発生しました。", "File write error."},
    {TextId::PortOpenError, "ポートがオープン出来ませんでした。", "Port open error."},
    {TextId::ProgrammerNotFound, "TOLV-USBが見つかりません。", "TOLV-USB not found."},
    {TextId::Aborted, "中断しました", "Aborted"},
    {TextId::DataReadError, "データの読込でエラーが発生しました。", "Data read error."},
    {TextId::DataWriteError, "データの書込でエラーが発生しました。", "Data write error."},
    {TextId::DataCompareError, "データの比較でエラーが発生しました。", "Data compare error."},
    {TextId::DataCompareOk, "データ比較ＯＫ!", "Data compare OK!"},
    {TextId::NoErrorFound, "エラーは見つかりませんでした。", "No error found."},
    {TextId::PowerControlError, "EEPデバイスの電源が制御できません。",
     "Can not control power of EEP device"},
    {TextId::AddressRangeError, "アドレスが範囲外です。正しいアドレスを入力してください。",
     "Address range error."},
    {TextId::AddressAlignError,
     "16ビットモードで奇数アドレスが指定されました。16ビットモードでは、アドレスは偶数になるように"
     "し"
     "てください。",
     "Address align error."},
    {TextId::PortNotOpened, "ポートがオープンされていません。", "Port is not opened."},
    {TextId::StatusReading, "データ読み込み中・・・", "Data Reading..."},
    {TextId::StatusWriting, "データ書き込み中・・・", "Data Writing..."},
    {TextId::StatusChecking, "データ比較中・・・", "Data Checking..."},
    {TextId::Mismatch, "アドレス:%1h,バッファ:%2h,データ:%3h", "Address:%1h,buffer:%2h,data:%3h"},
    {TextId::ExcessLeftOut,
     "ファイルの先頭%1バイトを読み込みました。残りはデバイスの容量を超えています。",
     "Loaded the first %1 bytes of the file; the rest lies beyond the chip."},
    {TextId::IntelHexFiles, "インテルHEXフォーマット(*HEX)", "Intel HEX format (*.HEX)"},
    {TextId::IntelHexSaveType, "インテルHEXフォーマット(*.HEX)", "Intel HEX format (*.HEX)"},
    {TextId::BinaryFiles, "バイナリデータ(*.BIN,*.DAT)", "Binary data (*.BIN,*.DAT)"},
    {TextId::BinarySaveType, "バイナリデータ(*.bin)", "Binary data (*.bin)"},
    {TextId::SRecordFiles,
     "モトローラSフォーマット(*.S19,*.S28,*.S37,*.SREC,*.MOT,*.S,*.SX,*.S1,*.S2,*.S3,*.MHX,*.EXO)",
     "Motorola S-record format (*.S19,*.S28,*.S37,*.SREC,*.MOT,*.S,*.SX,*.S1,*.S2,*.S3,*.MHX,"
     "*.EXO)"},
    {TextId::SRecordSaveType, "モトローラSフォーマット(*.SREC)",
     "Motorola S-record format (*.SREC)"},
    {TextId::NoSupply, "デバイスの電源が入りません。", "The device gets no power."},
    {TextId::SectorErasing, "セクタ消去中。しばらくお待ちください。",
     "Erasing the sector. Please wait."},
    {TextId::SectorErased, "セクタ消去完了", "Sector erased"},
    {TextId::SectorEraseUnfinished, "セクタ消去が完了しません。",
     "The sector erase did not finish."},
    {TextId::ChipErasing, "チップ消去中。しばらくお待ちください。",
     "Erasing the chip. Please wait."},
    {TextId::ChipErased, "チップ消去完了", "Chip erased"},
    {TextId::ChipEraseUnfinished, "チップ消去が完了しません。", "The chip erase did not finish."},
    {TextId::EraseProtected, "ブロックプロテクトされているため消去できません。",
     "Block protection prevents the erase."},
    {TextId::NoSuchSector, "このチップにそのセクタはありません。", "This chip has no such sector."},
    {TextId::BlockProtection, "ブロック保護 (BP1 BP0 = %1%2) が %3-%4 を書き込みから守っています。",
     "Block protection (BP1 BP0 = %1%2) keeps writes out of %3-%4."},
    {TextId::UnknownCommand, "%1 というコマンドはありません。コマンド: %2",
     "unknown command %1; the commands are: %2"},
    {TextId::NoCommand, "コマンドを指定してください。コマンド: %1",
     "a command is required; the commands are: %1"},
    {TextId::CommandLineRefused,
     "コマンドラインの指定が正しくありません（使い方: pellam-cli --help）。詳細:",
     "The command line is not right (usage: pellam-cli --help). Details:"},
    {TextId::UnknownChip, "デバイスの種類 %1 はありません（一覧: pellam-cli chips）。",
     "unknown chip type %1 (see: pellam-cli chips)"},
    {TextId::UnknownVoltage, "電圧 %1 は使えません（%2 から選んでください）。",
     "unknown voltage %1 (choose %2)"},
    {TextId::RangeNotHexadecimal,
     "--start と --length には 100 や 0x100 のような16進数を指定してください。",
     "--start and --length take hexadecimal numbers, such as 100 or 0x100"},
    {TextId::FormatMismatch,
     "--format %1 は %2 に合いません。形式は拡張子で決まります（%3。その他の拡張子はバイナリ）。",
     "--format %1 does not match %2: the extension gives the format (%3; any other extension is "
     "binary)"},
    {TextId::NoStatusRegister, "%1 にはステータスレジスタがありません（SPI デバイスのみ）。",
     "the %1 has no status register (SPI chips only)"},
    {TextId::StatusSetNotByte, "--set には 8C のような16進数の1バイトを指定してください。",
     "--set takes one hexadecimal byte, such as 8C"},
    {TextId::StatusBitsNotWritable,
     "書き込めるのは SRWD (80)、BP1 (08)、BP0 (04) だけです。%1 は書き込めません。",
     "only SRWD (80), BP1 (08) and BP0 (04) can be written, not %1"},
    {TextId::NoEraseNoIdentifier,
     "%1 には消去とデバイスIDの機能がありません（25C512 と 25C1024 のみ）。",
     "the %1 has no erase and no identifier (25C512 and 25C1024 only)"},
    {TextId::AddressNotHexadecimal, "--address には 1F や 0x1F のような16進数を指定してください。",
     "--address takes a hexadecimal number, such as 1F or 0x1F"},
    {TextId::ModifyValueTooLong, "%2 の --set には %1 桁までの16進数を指定してください。",
     "--set takes a hexadecimal value of at most %1 digits for the %2"},
    {TextId::NotRegularFile, "%1 %2: 通常のファイルではありません。",
     "%1 %2: is not a regular file"},
    {TextId::ProgrammerNotAttached, "プログラマ %1 はつながっていません（一覧: pellam-cli list）。",
     "programmer %1 is not attached (see: pellam-cli list)"},
    {TextId::ProgrammersShareName,
     "%2 という名前のプログラマが %1 台あります。-p で番号を指定してください（一覧: pellam-cli "
     "list）。",
     "%1 programmers are named %2: choose one by its index with -p (see: pellam-cli list)"},
    {TextId::BenchCannotOpen, "シミュレーションベンチを開けません。",
     "The simulated bench cannot be opened."},
    {TextId::NoProgrammerFound,
     "プログラマが見つかりません。メーカーのドライバを入れて BRASK をつなぐか、--try-bench か "
     "--sim ファイル で起動すれば試せます。",
     "No programmer found: install the maker's driver and plug in a BRASK unit, or start with "
     "--try-bench or --sim FILE to try the program without one."},
    {TextId::TraceCannotWrite, "ドライバのトレースファイルに書き込めません。",
     "The driver trace file cannot be written."},
    {TextId::FileHoldsNoData, "データがありません", "no data"},
    {TextId::FileBeyondChip,
     "%1 には %3 の %2 バイトを超えるデータがあります。--chip でデバイスの種類を選んでください。",
     "%1 holds data beyond the %2 bytes of the %3; choose the chip type with --chip"},
    {TextId::FileCannotBeRead, "読み込めません: %1", "cannot be read: %1"},
    {TextId::RecordNotValid, "%1 行目: 正しいレコードではありません",
     "line %1: not a valid record"},
    {TextId::RecordLength, "%1 行目: %2 文字ですが、バイト数からは %3 文字のはずです",
     "line %1: %2 characters where its byte count needs %3"},
    {TextId::RecordChecksum, "%1 行目: チェックサムが %2 です（正しくは %3）",
     "line %1: checksum %2, expected %3"},
    {TextId::RecordUnknownType, "%1 行目: 不明なレコードタイプ %2 です",
     "line %1: unknown record type %2"},
    {TextId::RecordPastSegment,
     "%1 行目: データがセグメントの終わり（オフセット FFFF）を越えています",
     "line %1: data runs past the end of its segment (offset FFFF)"},
    {TextId::RecordCountDisagrees,
     "%1 行目: カウントレコードではデータレコードが %2 個ですが、その前に %3 個あります",
     "line %1: the count record says %2 data records, %3 come before it"},
    {TextId::RecordSecondValue, "%1 行目がアドレス 0x%2 に別の値をもう一度与えています",
     "line %1 gives 0x%2 a second, different value"},
    {TextId::RecordNoEnd,
     "%1 行目: エンドレコードがありません。ファイルが途中で切れている可能性があります",
     "line %1: no end record; the file may be cut short"},
    {TextId::RecordTextAfterEnd, "%1 行目: エンドレコードの後にテキストがあります",
     "line %1: text after the end record"},
    {TextId::RecordBeyondChip, "%1 行目: アドレス %2 がデバイスの %3 バイトを超えています",
     "line %1: address %2 beyond the chip's %3 bytes"},
    {TextId::LooksLikeRecordsFormatOption,
     "%1 のファイルのようです。%1 として読むには --format %2 を指定してください",
     "the file looks like %1; to read it as such, give --format %2"},
    {TextId::LooksLikeRecordsExtension,
     "%1 のファイルのようです。%1 として読むには拡張子を %3 にしてください",
     "the file looks like %1; to read it as such, give it the extension %3"},
    {TextId::CannotLock, "%1 をロックできません: %2", "cannot lock %1: %2"},
    {TextId::WaitingForLock,
     "%1 のロックを別の実行が持っています。空くのを待っています（Ctrl-C で中止）。",
     "waiting for the lock %1, which another run holds (Ctrl-C stops)"},
    {TextId::LockNotRegularFile, "通常のファイルではありません", "not a regular file"},
    {TextId::LogCannotWrite, "ログ %1 に書き込めません: %2", "cannot write the log %1: %2"},
    {TextId::LogNotRegularFile, "ログ %1 は通常のファイルではありません。",
     "the log %1 is not a regular file"},
    {TextId::LogCannotLock, "ログ %1 をロックできません: %2", "cannot lock the log %1: %2"},
    {TextId::LogLinePartlyWritten, "ディスクには1行の一部しか書き込めませんでした",
     "the disk took only part of a line"},
    {TextId::SerialFileMissing,
     "シリアル番号ファイル %1 はまだありません。最初の番号を --serial で指定してください。",
     "the serial file %1 does not exist yet: give the first number with --serial"},
    {TextId::SerialFileUnreadable, "シリアル番号ファイル %1 を読み込めません: %2",
     "cannot read the serial file %1: %2"},
    {TextId::SerialFileNotNumber, "シリアル番号ファイル %1 に10進数の番号がありません。",
     "the serial file %1 holds no decimal number"},
    {TextId::SerialFileUnwritable, "シリアル番号ファイル %1 に書き込めません: %2",
     "cannot write the serial file %1: %2"},
    {TextId::SerialAtWithoutSerial, "--serial-at には --serial か --serial-file が必要です。",
     "--serial-at needs --serial or --serial-file"},
    {TextId::SerialFormatUnknown,
     "シリアル番号の形式 %1 はありません（le16、be16、le32、be32、bcd:N、ascii:N から選んで"
     "ください。N は 1 から 20）。",
     "unknown serial format %1 (choose le16, be16, le32, be32, bcd:N or ascii:N, N from 1 to 20)"},
    {TextId::SerialNotDecimal,
     "--serial と --serial-step には10進数を指定してください（増分は 1 以上）。",
     "--serial and --serial-step take decimal numbers, the step at least 1"},
    {TextId::SerialAtNotHexadecimal,
     "--serial-at にはシリアル番号欄のアドレスを16進数で指定してください。",
     "--serial-at takes the hexadecimal address of the serial field"},
    {TextId::SerialFieldOutside, "シリアル番号欄（%2 から %1 バイト）が範囲 %3 に収まりません。",
     "the serial field (%1 bytes at %2) does not lie inside %3"},
    {TextId::SerialDoesNotFit, "シリアル番号（%1）は形式 %2 に収まりません。",
     "serial number %1 does not fit the format %2"},
    {TextId::SerialBeyond64Bits, "64ビットを超える値", "beyond 64 bits"},
    {TextId::SerialLeftUnused, "シリアル番号 %1 は使われずに残りました。",
     "serial number %1 is left unused"},
    {TextId::SerialGivenBack, "シリアル番号 %1 は次のユニットに使います。",
     "serial number %1 is kept for the next unit"},
    {TextId::SerialStaysWithChip,
     "シリアル番号 %1 はチップに書き込まれた可能性があるため、二度と使いません。",
     "serial number %1 may be on the chip and is never given again"},
    {TextId::JobCannotRead, "ジョブファイル %1 を読み込めません: %2",
     "cannot read the job file %1: %2"},
    {TextId::JobTooLarge, "%1 はジョブファイルとしては大きすぎます。",
     "%1 is too large for a job file"},
    {TextId::JobLineRefused, "%1 の %2 行目: %3", "%1, line %2: %3"},
    {TextId::JobUnknownSection, "セクション %1 はありません（ジョブのセクションは [job] だけです）",
     "unknown section %1 (a job has only [job])"},
    {TextId::JobNotKeyValue, "「キー = 値」の行ではありません", "not a key = value line"},
    {TextId::JobOutsideSection, "キーが [job] セクションの前にあります",
     "a key before the section [job]"},
    {TextId::JobUnknownKey, "キー %1 はありません（キー: %2）",
     "unknown key %1 (the keys are: %2)"},
    {TextId::JobKeyTwice, "キー %1 が2回あります", "the key %1 is given twice"},
    {TextId::JobValueEmpty, "%1 に値がありません", "%1 has no value"},
    {TextId::JobValueChoice, "%1 には %2 を指定してください", "%1 takes %2"},
    {TextId::JobKeyMissing, "%1: %2 がありません", "%1: %2 is missing"},
    {TextId::JobSerialNeedsFile,
     "チップに番号を付けるジョブには番号ファイル（serial-file）が必要です",
     "a job that numbers chips needs a serial file"},
    {TextId::ImageChanged,
     "ジョブを保存した後にイメージが変わっています: %1 の CRC-32 は %2 ですが、ジョブでは %3 "
     "です。",
     "the image changed since the job was saved: the CRC-32 of %1 is %2, the job says %3"},
    {TextId::ImageCrcFound, "%1 の CRC-32: %2", "CRC-32 of %1: %2"},
    {TextId::Differences, "相違 %1 か所", "%1 difference(s)"},
    {TextId::ChangedPagesWritten, "%1 ページを書き込みました。%2 ページは同じでした。",
     "%1 pages written, %2 already right"},
    {TextId::ChangedWordsWritten, "%1 ワードを書き込みました。%2 ワードは同じでした。",
     "%1 words written, %2 already right"},
    {TextId::ChangedPagesStopped,
     "違いのある %2 ページのうち %1 ページを書き込んだところでコマンドが止まりました。",
     "%1 of %2 changed pages written before the command stopped"},
    {TextId::ChangedWordsStopped,
     "違いのある %2 ワードのうち %1 ワードを書き込んだところでコマンドが止まりました。",
     "%1 of %2 changed words written before the command stopped"},
    {TextId::ProtectionLiftCommand, "解除するには: pellam-cli status --set 0 -c %1 -p %2",
     "Lift it with: pellam-cli status --set 0 -c %1 -p %2"},
    {TextId::StatusStillBusy,
     "ステータスレジスタに書き込めませんでした。デバイスがまだ動作中です。",
     "the status register was not written: the chip is still busy"},
    {TextId::StatusNotTaken,
     "ステータスレジスタに書き込めませんでした。ビット %3 に %2 を指定しましたが、読み返すと "
     "%1 です。",
     "the status register was not written: it reads back %1 where %2 was asked in bits %3"},
    {TextId::ResultOk, "成功", "ok"},
    {TextId::ResultDifferences, "相違あり", "differences found"},
    {TextId::ResultRefused, "指定の誤り", "refused"},
    {TextId::ResultNoProgrammer, "プログラマが見つからないか電源が入りません",
     "programmer not found or not powered"},
    {TextId::ResultFileError, "ファイルのエラー", "file error"},
    {TextId::ResultChipFailed, "デバイス操作の失敗", "chip operation failed"},
    {TextId::ResultInterrupted, "中断", "interrupted"},
    {TextId::ResultImageNotSaved, "チップのイメージを保存できません: %1",
     "chip image not saved: %1"},
    {TextId::ResultLogNotWritten, "ログに書き込めません: %1", "log not written: %1"},
    {TextId::ResultRunBrokeOff, "失敗: %1", "failed: %1"},
    {TextId::ColumnUnit, "ユニット", "unit"},
    {TextId::ColumnResult, "結果", "result"},
    {TextId::ColumnSerial, "シリアル番号", "serial"},
    {TextId::ColumnPagesWritten, "書込ページ数", "pages_written"},
    {TextId::ColumnWireTime, "通信時間(ms)", "wire_ms"},
}};

// Compares each id, as a number, with its position. The array type already refuses more than
// kTextCount entries, but with fewer the rest would be zero-filled; a zero id anywhere after
// position 0 fails the comparison, so a missing entry is caught as well as a swapped one.
constexpr bool InTextIdOrder() {
    for (int i = 0; i < kTextCount; ++i) {
        // TextId is a scoped enum and does not convert to int by itself, hence the cast. If the
        // entries at 3 and 4 changed places, position 3 would hold id 4 and the walk would end
        // there with false.
        if (static_cast<int>(kTexts[static_cast<std::size_t>(i)].id) != i) {
            return false;
        }
    }
    return true;
}
// Text indexes the table without comparing ids, so it relies on this check: with entries out of
// order it would return another message's words and give no sign of an error at run time.
static_assert(InTextIdOrder(), "kTexts must list the texts in the order of TextId");

}  // namespace

// Lets callers write the arguments in braces, as MismatchText does. The span refers to the
// initializer list's own array, which lives until the end of the caller's full expression, and the
// other overload is done with it before it returns.
std::string MessageTexts::Text(TextId id, std::initializer_list<std::string> arguments) const {
    return Text(id, std::span(arguments.begin(), arguments.size()));
}

// Goes over the pattern once and never looks again at what it has put in, so an argument that
// itself holds a marker, such as a file name, comes out unchanged. With the arguments "a%2" and
// "b", the pattern "%1 %2" gives "a%2 b"; replacing one marker after another in the whole string
// would give "ab b".
std::string MessageTexts::Text(TextId id, std::span<const std::string> arguments) const {
    // There is no range check here, so the id has to be an enumerator of TextId. MessageText and
    // StatusText, which start from a plain int, go through Numbered first, and that turns away an
    // index outside its array.
    const TextPair& pair = kTexts[static_cast<std::size_t>(id)];
    // The size counts bytes, not characters. The loop can still go byte by byte over Japanese text
    // in UTF-8, because the bytes of a multi-byte character are all 0x80 or above and cannot be
    // mistaken for '%' or a digit.
    const std::string_view pattern = japanese_ ? pair.japanese : pair.english;
    std::string result;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The last byte has no successor; the '\0' used instead fails the digit test, so a '%' at
        // the very end is copied like other text.
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // A marker is '%' and a single digit from 1 to 9: %0 is plain text, and %10 is read as %1
        // followed by a 0. A marker whose argument was not passed stays visible in the result, so
        // "%1 %2" with one argument keeps its "%2".
        if (pattern[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < arguments.size()) {
            // Markers count from 1 and the span from 0, so %1 takes arguments[0]; the condition
            // above has already kept the index below the size.
            result += arguments[static_cast<std::size_t>(next - '1')];
            // Moves from the '%' to its digit, which the loop's own step then passes. Without this
            // the digit would follow the argument: Differences with the argument 5 would read "51
            // difference(s)" in English.
            ++i;
        } else {
            // Also reached by a '%' that starts no marker. There is no escape form, so "%%" comes
            // out as two signs.
            result += pattern[i];
        }
    }
    return result;
}

}  // namespace pellam
