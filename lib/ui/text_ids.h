// The texts both front ends say beyond the numbered messages, each in Japanese and in English.
#pragma once

namespace pellam {

enum class TextId {
    // Special functions
    NoSupply,
    SectorErasing,
    SectorErased,
    SectorEraseUnfinished,
    ChipErasing,
    ChipErased,
    ChipEraseUnfinished,
    EraseProtected,
    NoSuchSector,
    // Block protection after a failed write; %1%2 the bits, %3-%4 the protected range
    BlockProtection,
    // Command line: commands and arguments
    UnknownCommand,
    NoCommand,
    CommandLineRefused,
    UnknownChip,
    UnknownVoltage,
    RangeNotHexadecimal,
    FormatMismatch,
    NoStatusRegister,
    StatusSetNotByte,
    StatusBitsNotWritable,
    NoEraseNoIdentifier,
    AddressNotHexadecimal,
    ModifyValueTooLong,
    NotRegularFile,
    // Programmers
    ProgrammerNotAttached,
    ProgrammersShareName,
    BenchCannotOpen,
    TraceCannotWrite,
    // Files
    FileHoldsNoData,
    FileBeyondChip,
    CannotLock,
    WaitingForLock,
    LockNotRegularFile,
    LogCannotWrite,
    LogNotRegularFile,
    LogCannotLock,
    LogLinePartlyWritten,
    // Serial numbers
    SerialFileMissing,
    SerialFileUnreadable,
    SerialFileNotNumber,
    SerialFileUnwritable,
    SerialAtWithoutSerial,
    SerialFormatUnknown,
    SerialNotDecimal,
    SerialAtNotHexadecimal,
    SerialFieldOutside,
    SerialDoesNotFit,
    SerialBeyond64Bits,
    SerialLeftUnused,
    // Results of a command
    Differences,
    ChangedPagesWritten,
    ChangedWordsWritten,
    ChangedPagesStopped,
    ChangedWordsStopped,
    ProtectionLiftCommand,
    StatusStillBusy,
    StatusNotTaken,
    ResultOk,
    ResultDifferences,
    ResultRefused,
    ResultNoProgrammer,
    ResultFileError,
    ResultChipFailed,
    ResultInterrupted,
    ResultImageNotSaved,
    ResultRunBrokeOff,
    // The gang's summary table
    ColumnUnit,
    ColumnResult,
    ColumnSerial,
    ColumnPagesWritten,
    ColumnWireTime,
};

inline constexpr int kTextCount = static_cast<int>(TextId::ColumnWireTime) + 1;

}  // namespace pellam
