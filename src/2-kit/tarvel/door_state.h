// SPDX-License-Identifier: MIT
// DoorState: everything the door knows about the caller, the BBS, the link
// and the screen. One instance lives in the Door context; every procedure
// reads and assigns its fields directly. The drop-file reader of the format
// in use fills it at start-up and the writer of the same format turns it back
// into the drop file at exit, so a field that only one format carries is still
// kept here for that format's writer.
//
// Flags hold -1 for true and 0 for false unless the comment says 1 and 0.
// The byte images of the record-oriented files (PCBOARD.SYS, the PCBoard users
// file, USERS.SYS) stay here from reading to writing, so every byte the door
// does not interpret is written back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvel {

struct DoorState {
  std::int16_t UserInfoLine11{};  // USERINFO.DAT line 11, as a number
  std::string UserAge{};          // CHAIN.TXT line 5
  // caller's alias: DOOR.SYS line 36, CHAIN.TXT line 2, USERINFO.DAT line 15
  std::string UserAlias{};
  // bytes the caller may download, from the PCBOARD.SYS kilobyte field times
  // 1024
  std::int32_t DownloadBytesAllowed{};
  std::string CallInfoLine32{};   // CALLINFO.BBS line 32
  std::string SfDoorsLine10{};    // SFDOORS.DAT line 10 (the graphics word)
  std::string AnsiNgText{};       // DOOR.SYS line 39, USERINFO.DAT line 4
  std::int16_t UserInfoLine13{};  // USERINFO.DAT line 13, as a number
  // connect speed as the door shows it, for example "2400"; "LOCAL" when the
  // caller sits at the BBS console
  std::string BaudRate{};
  std::string DteRate{};  // locked port (DTE) speed text
  // the whole speed line of DORINFOx.DEF (speed, the word BAUD, parity, data
  // and stop bits) or CHAIN.TXT
  std::string BaudLine{};
  std::int16_t DefaultColour{};  // DOOR.SYS line 41
  std::string SfDoorsLine9{};    // SFDOORS.DAT line 9
  // BBS name from the door configuration file (line 2); "Local" in local mode;
  // shown in the farewell and carrier-lost texts
  std::string BbsName{};
  // BBS name as a drop file gives it (DORINFOx.DEF line 1, CHAIN.TXT,
  // TRIBBS.SYS)
  std::string DropFileBbsName{};
  std::string BirthDate{};  // caller's birth date as the drop file writes it
  // name of the top-ten list file, from the first line of its pointer file;
  // kept between calls
  std::string TopTenFileName{};
  std::int16_t CallerAlarm{};  // flag: caller alarm on; F7 toggles it
  // the PCBoard callers log file (PCBOARD.DAT line 30); the node number is
  // appended when it is above 0
  std::string CallerLogPath{};
  std::string ChainLine4{};     // CHAIN.TXT line 4
  std::string NodeChatFlag{};   // PCBOARD.SYS node-chat byte (one character)
  std::string UserCity{};       // caller's city (where the caller calls from)
  std::string ChainLine9{};     // CHAIN.TXT line 9
  std::string UserInfoLine9{};  // USERINFO.DAT line 9
  std::int16_t ComPort{};       // serial port number 1 to 15; 0 when local
  std::string ConferencesJoined{};  // DOOR.SYS line 23, CALLINFO.BBS line 12
  // CALLINFO.BBS line 28 (the word "LOCAL" there makes the run local)
  std::string CallInfoLine28{};
  std::int32_t DailyDownloadLimitK{};  // daily download limit in kilobytes
  std::int32_t DailyDownloadBytes{};   // USERS.SYS bytes downloaded today
  std::string CallInfoLine27{};  // CALLINFO.BBS line 27, USERINFO.DAT line 3
  std::string ChainLine18{};     // CHAIN.TXT line 18
  std::int16_t DeleteFlag{};     // USERS.SYS delete byte, as its code
  // flag: output is also shown on the local screen (the drop file's screen-
  // display setting)
  std::int16_t LocalDisplay{};
  std::int32_t SfDoorsLine25{};         // SFDOORS.DAT line 25
  std::int32_t FilesDownloadedToday{};  // files downloaded today
  std::int32_t UserInfoLine17{};        // USERINFO.DAT line 17
  std::int32_t UserInfoLine18{};        // USERINFO.DAT line 18
  // USERINFO.DAT line 16; the door exit sets it to "Y" when it hangs up
  std::string UserInfoLine16{};
  std::string CallInfoLine36{};  // CALLINFO.BBS line 36, USERINFO.DAT line 14
  std::int16_t DoorsOpened{};    // DOOR.SYS line 51
  // optional DORINFOx.DEF line 13; SFDOORS.DAT line 33
  std::string DorInfoLine13{};
  std::int32_t DownloadCount{};  // total number of downloads (files)
  // non-zero when the connection is error-correcting; some readers store 1,
  // some -1
  std::int16_t ErrorCorrecting{};
  std::string CallInfoLine10{};  // CALLINFO.BBS line 10, USERINFO.DAT line 7
  std::string EventTime{};       // DOOR.SYS line 37
  // the door's program file name ("Zembrol.EXE")
  std::string ProgramFileName{};
  // DOOR.SYS line 24; PCBOARD.SYS conference byte
  std::string ConferenceExitedFrom{};
  std::string ExpertMode{};  // "Y" or "N" (or the drop file's own word)
  // caller's expiration date as the drop file writes it
  std::string ExpirationDate{};
  std::int32_t SfDoorsLine16{};  // SFDOORS.DAT line 16 times 60
  std::string UserFirstName{};   // caller's first name
  // 1 when the command line asks for the FOSSIL driver
  std::int16_t UseFossil{};
  std::string SfDoorsLine18{};  // SFDOORS.DAT line 18
  std::string ChainLine17{};    // CHAIN.TXT line 17
  std::string ChainLine7{};     // CHAIN.TXT line 7
  std::int16_t AnsiMode{};      // flag: ANSI sequences are sent to the caller
  std::string HomePhone{};      // caller's home (voice) phone
  // interrupt line of the serial port, from the command line
  std::int16_t IrqNumber{};
  std::string LanguageExtension{};  // PCBOARD.SYS language field (4 characters)
  // USERS.SYS last conference; USERINFO.DAT line 10
  std::int16_t LastConference{};
  std::string SfDoorsLine23{};   // SFDOORS.DAT line 23
  std::string SfDoorsLine22{};   // SFDOORS.DAT line 22
  std::string CallInfoLine24{};  // CALLINFO.BBS line 24
  // date of the caller's last call, normally mm-dd-yy; shown on the status line
  std::string LastCallDate{};
  std::string LastCallDateLine{};  // CALLINFO.BBS line 18 as read
  std::string LastNewFilesScan{};  // date of the caller's last new-files scan
  // caller's security level; the sysop keys raise and lower it by 1
  std::int32_t SecurityLevel{};
  // 1 when the door runs without a serial link, 0 otherwise
  std::int16_t LocalMode{};
  std::string ChainLine19{};    // CHAIN.TXT line 19
  std::string LogonTimeText{};  // hh:mm when the caller logged on to the BBS
  std::int16_t LogonMinute{};   // minute of day of LogonTimeText
  // second of day of the logon (CHAIN.TXT, SFDOORS.DAT)
  std::int32_t LogonSeconds{};
  // CALLINFO.BBS line 11, USERINFO.DAT line 6; its first five characters are
  // the logon time
  std::string LogonTimeLine{};
  std::string SfDoorsLine20{};   // SFDOORS.DAT line 20
  std::int16_t MaxDailyFiles{};  // DOOR.SYS line 46
  std::int16_t TimeCredits{};    // DOOR.SYS line 42
  // CALLINFO.BBS line 33 (holds "MNP" on an error-correcting link)
  std::string ConnectionType{};
  // flag: the caller takes colour graphics, as the drop file says
  std::int16_t GraphicsMode{};
  std::int16_t MessagesLeft{};  // total messages the caller has left
  std::int16_t MessagesRead{};  // USERS.SYS messages read
  std::string UserName{};       // caller's full name
  // DOOR.SYS line 40 and DORINFOx.DEF line 6 as read
  std::string RecordLockingText{};
  std::int16_t NodeNumber{};    // BBS node number (at least 1 for most formats)
  std::string SfDoorsLine19{};  // SFDOORS.DAT line 19
  std::int16_t PageBell{};      // flag: sysop page bell on; F4 toggles it
  std::int16_t PageLength{};    // caller's screen length in lines
  // the door configuration file name: the first word of the command tail
  std::string ConfigFileName{};
  std::int16_t ParityBits{};    // number in DOOR.SYS line 3
  std::string ParityText{};     // DOOR.SYS line 3 text, CHAIN.TXT line 30
  std::string UserPassword{};   // caller's password
  std::string GenDirectory{};   // DOOR.SYS line 34
  std::string MainDirectory{};  // DOOR.SYS line 33
  std::string PcbDatPath{};     // path of PCBOARD.DAT
  std::int16_t PrinterOn{};     // flag: printer log on; F3 toggles it
  // the door's name ("Zembrol"), shown on the status line and written to the
  // callers log
  std::string ProgramName{};
  std::string DefaultProtocol{};  // caller's default transfer protocol
  std::string InputText{};        // the text last returned by the input routine
  std::string TriBbsLine15{};     // TRIBBS.SYS line 15
  // USERINFO.DAT line 12; the main program compares it with its exemption
  // entries
  std::string UserInfoLine12{};
  std::int32_t SfDoorsLine8{};  // SFDOORS.DAT line 8
  std::string ChainLine6{};     // CHAIN.TXT line 6
  // full path of the drop file (configuration line 1, trimmed and upper-cased)
  std::string DropFilePath{};
  std::int16_t IsSysop{};           // 1 when the caller is the sysop, else 0
  std::string DropFileSysopName{};  // sysop's name as CHAIN.TXT gives it
  std::string SysopFirstName{};     // sysop's first name (configuration line 3)
  // one character: " " none, "N" sysop wants the next call, "X" exit to DOS
  // after the call; ALT-N and ALT-X set it
  std::string SysopNextFlag{};
  std::string SysopLastName{};  // sysop's last name (configuration line 4)
  // SysopFirstName + " " + SysopLastName; TRIBBS.SYS gives it whole
  std::string SysopName{};
  std::string SfDoorsLine17{};  // SFDOORS.DAT line 17
  // format of the drop file in use, 1 to 10; 0 in local mode
  std::int16_t DropFileKind{};
  // minutes allowed (PCBOARD.SYS, SFDOORS.DAT)
  std::int16_t TimeAllowedMinutes{};
  std::string LastCallTime{};  // DOOR.SYS line 45
  // minutes the caller has left now; recomputed by every time update; written
  // to the drop file at exit
  std::int16_t MinutesLeft{};
  // minute of day at the last time update, plus 1440 once the run has passed
  // midnight
  std::int16_t NowMinute{};
  std::string CallInfoLine34{};           // CALLINFO.BBS line 34
  std::int16_t KeyboardTimeoutSeconds{};  // keyboard time-out in seconds
  std::int16_t TimesOn{};                 // caller's total number of calls
  // minutes since the caller logged on; recomputed by every time update
  std::int16_t MinutesUsed{};
  std::int32_t CallInfoLine16{};  // CALLINFO.BBS line 16
  std::int32_t DailyDownloadK{};  // kilobytes downloaded today
  std::int32_t DownloadKBytes{};  // total kilobytes the caller has downloaded
  std::int32_t UploadKBytes{};    // total kilobytes the caller has uploaded
  std::int32_t TotalDownloadBytes{};  // USERS.SYS total bytes downloaded
  std::int32_t TotalUploadBytes{};    // USERS.SYS total bytes uploaded
  std::int32_t UploadCount{};         // total number of uploads (files)
  std::string UserComment{};          // comment field of the caller's record
  // caller's record number in the BBS users file
  std::int16_t UserRecordNumber{};
  std::string UsersFilePath{};  // the PCBoard users file (PCBOARD.DAT line 29)
  // the door's version ("1.0"), shown on the status line
  std::string ProgramVersion{};
  std::string DataPhone{};  // caller's business or data phone
  // minutes used today before this call (PCBoard users file, USERS.SYS)
  std::int16_t MinutesUsedToday{};
  // flag: the status line shows the sysop help page instead
  std::int16_t HelpPageShown{};
  std::string BackspaceChar{};  // the one-character string with code 8
  std::int16_t ChatActive{};    // 1 while sysop chat runs
  // port line as the drop file writes it (COM and the port digit, in DOOR.SYS
  // followed by a colon); for GTUSER.BBS the first optional configuration line
  std::string ComPortText{};
  std::string BaudText{};  // DOOR.SYS line 2 as read
  // carriage return + line feed, the line end sent to the caller
  std::string NewLine{};
  // code of the last key read (two key bytes as a 16-bit number)
  std::int16_t LastKeyCode{};
  std::int16_t MinutesInDoor{};  // minutes since the door started
  // one-shot: while 1 the input routine ends without its closing line end and
  // then clears it; the prompts set it
  std::int16_t NoInputLineEnd{};
  std::string EscChar{};  // the one-character string with code 27
  // the graphics field as the drop file writes it ("GR", "COLOR", "Y" ...)
  std::string GraphicsText{};
  // 1 after the door exit was asked to hang up (log the caller off), else 0
  std::int16_t HangUpRequested{};
  // second of day of the caller's last key, for the keyboard time-out
  std::int32_t LastActivitySeconds{};
  // minutes the caller had when the door started (999 in local mode)
  std::int16_t TimeLeftMinutes{};
  std::string UserLastName{};  // caller's last name (DORINFOx.DEF, GTUSER.BBS)
  std::int16_t DoorStartMinute{};  // minute of day when the door started
  std::string SecondsLeftText{};   // DOOR.SYS line 18
  std::string SpaceChar{};         // the one-character string " "
  std::int16_t FossilStatus{};     // result of the FOSSIL initialisation
  // minutes taken from the caller's time by the sysop keys (negative when time
  // was added), less the time spent in chat; 0 at start
  std::int16_t TimeAdjustMinutes{};
  // holds the USERINFO.DAT path while DOOR.SYS is read
  std::string SavedDropFilePath{};
  std::string DorInfoSysopFirstName{};  // DORINFOx.DEF line 2
  std::string DorInfoSysopLastName{};   // DORINFOx.DEF line 3
  std::string DoorSysSysopName{};       // DOOR.SYS line 35
  // one-shot: the next text is sent without colour-code interpretation
  std::int16_t LiteralOutput{};
  // row (1 to 23) where the kit believes the cursor stands
  std::int16_t CursorRow{};
  // column (1 to 80) where the kit believes the cursor stands
  std::int16_t CursorColumn{};
  std::array<std::uint8_t, 128> PcbSysRecord{};  // image of PCBOARD.SYS
  // image of the caller's record in the PCBoard users file
  std::array<std::uint8_t, 400> PcbUserRecord{};
  std::array<std::uint8_t, 258> UsersSysRecord{};  // image of USERS.SYS
  // the PCBOARD.SYS record written when the caller is logged off
  std::array<std::uint8_t, 128> PcbSysLogoffRecord{};
  // the callers-log record being built
  std::array<std::uint8_t, 64> CallerLogRecord{};

  // How many lines of DOOR.SYS the reader took (31 at most for the short
  // form, whose further lines are only carried), so that the write-back
  // neither cuts a file whose directory lines are blank nor adds lines the
  // BBS did not write.
  std::int16_t DoorSysLinesRead{};
};

}  // namespace tarvel
