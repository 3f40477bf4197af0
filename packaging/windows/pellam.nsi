; The Windows installer: the two programs, the README, the licence and the example benches, a
; Start-menu entry, and an uninstaller that removes exactly what was installed (the user's
; settings in %APPDATA%\Pellam stay).
; - For all users into Program Files (administrator rights), or for the current user alone into
;   the user's own programs folder, with no elevation; `/S` with `/AllUsers` or `/CurrentUser`
;   chooses silently. Each install has its own Apps entry and uninstalls from it.
; - A running Pellam USB is asked to close (as Windows asks a program to, so its settings are
;   saved); a file that still cannot be replaced fails the install, never is skipped.
; - `/AddToPath` (or the component) puts the folder of pellam-cli on the PATH; uninstall takes it
;   off again. pellam-path.exe, installed beside the programs, edits the PATH: NSIS's own strings
;   end at 1024 characters, which would cut a longer PATH. A PATH it cannot edit whole stays as
;   it was, and the install or uninstall stops and says so. Installing again keeps the choice.
; makensis -DVERSION=... -DSTAGE=<folder of cmake --install> -DOUTFILE=... -DICON=... pellam.nsi
;   -DSIGN_SCRIPT=<script that signs a file in place> signs the uninstaller it writes.
; A 64-bit installer for the 64-bit programs: it cannot start where they could not run.
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Pellam USB"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PellamUSB"
; Held by a running pellam.exe; the event asks it to close.
!define RUNNING_MUTEX "PellamUSB-Running"
!define CLOSE_EVENT "PellamUSB-Close"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "StrFunc.nsh"
${Using:StrFunc} StrStr

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
; A file that cannot be written stops the install: never an old program beside a new one.
AllowSkipFiles off

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "GNU General Public License, version 3 or later"

!ifdef SIGN_SCRIPT
    ; The uninstaller is written into the installer here, so it is signed here.
    !uninstfinalize 'bash "${SIGN_SCRIPT}" "%1"' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The GPL asks no one to agree to it: the page shows it, and Next goes on.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenseNote)"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsUser
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString LicenseNote ${LANG_ENGLISH} "Pellam USB is free software: you may use, share and change it under this licence. It comes with no warranty."
LangString LicenseNote ${LANG_JAPANESE} "Pellam USB はフリーソフトウェアです。このライセンスのもとで使用、配布、改変できます。無保証です。"
LangString ProgramsSection ${LANG_ENGLISH} "Pellam USB"
LangString ProgramsSection ${LANG_JAPANESE} "Pellam USB"
LangString PathSection ${LANG_ENGLISH} "Add pellam-cli to PATH"
LangString PathSection ${LANG_JAPANESE} "pellam-cli を PATH に追加"
LangString SimulatedBench ${LANG_ENGLISH} "Pellam USB (simulated bench)"
LangString SimulatedBench ${LANG_JAPANESE} "Pellam USB (シミュレーション)"
LangString AskClose ${LANG_ENGLISH} "Pellam USB is running. Close it and go on?"
LangString AskClose ${LANG_JAPANESE} "Pellam USB が実行中です。終了して続けますか?"
LangString StillRunning ${LANG_ENGLISH} "Pellam USB is still running. Close it, then try again."
LangString StillRunning ${LANG_JAPANESE} "Pellam USB がまだ実行中です。終了してからやり直してください。"
LangString CannotReplace ${LANG_ENGLISH} "$INSTDIR\$R1 cannot be replaced: it may be in use. Nothing was changed."
LangString CannotReplace ${LANG_JAPANESE} "$INSTDIR\$R1 を置き換えられません。使用中の可能性があります。何も変更していません。"
LangString CannotRemove ${LANG_ENGLISH} "Some files of Pellam USB could not be removed; it stays installed. Close it, then try again."
LangString CannotRemove ${LANG_JAPANESE} "Pellam USB のファイルの一部を削除できません。インストールされたままです。終了してからやり直してください。"
LangString PathNotAdded ${LANG_ENGLISH} "Pellam USB is installed, but its folder could not be added to the PATH (error $0). The PATH was left as it was."
LangString PathNotAdded ${LANG_JAPANESE} "Pellam USB はインストールされましたが、そのフォルダーを PATH に追加できませんでした (エラー $0)。PATH は元のままです。"
LangString PathNotRemoved ${LANG_ENGLISH} "The folder of Pellam USB could not be removed from the PATH (error $0). The PATH was left as it was, and Pellam USB stays installed."
LangString PathNotRemoved ${LANG_JAPANESE} "Pellam USB のフォルダーを PATH から削除できませんでした (エラー $0)。PATH は元のままで、Pellam USB はインストールされたままです。"

; --- a running Pellam USB -------------------------------------------------------------------------
; Sets $0 to 1 while pellam.exe holds its mutex.
!macro IS_RUNNING un
Function ${un}IsRunning
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r1'
    ${If} $1 P<> 0
        System::Call 'kernel32::CloseHandle(p r1)'
        StrCpy $0 1
    ${Else}
        StrCpy $0 0
    ${EndIf}
FunctionEnd
!macroend
!insertmacro IS_RUNNING ""
!insertmacro IS_RUNNING "un."

; Asks a running Pellam USB to close (silently: without asking the user) and waits up to 15 s for
; it to end; quits with exit code 2 when it does not.
!macro CLOSE_RUNNING un
Function ${un}CloseRunning
    Call ${un}IsRunning
    ${If} $0 == 0
        Return
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONQUESTION "$(AskClose)" /SD IDOK IDOK close
    SetErrorLevel 2
    Quit
close:
    System::Call 'kernel32::OpenEventW(i 0x00000002, i 0, w "${CLOSE_EVENT}") p .r1'
    ${If} $1 P<> 0
        System::Call 'kernel32::SetEvent(p r1)'
        System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
    StrCpy $2 0
    ${Do}
        Call ${un}IsRunning
        ${If} $0 == 0
            Sleep 500  ; the process ends a moment after it lets go of the mutex
            Return
        ${EndIf}
        Sleep 200
        IntOp $2 $2 + 1
    ${LoopUntil} $2 >= 75
    MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
    SetErrorLevel 2
    Quit
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

; --- the PATH -----------------------------------------------------------------------------------
; The uninstall entry's AddedToPath says that the install put the folder on the PATH, so that
; uninstalling takes it off; a folder the user had put there stays.

; Runs pellam-path.exe with $R8 (add or remove); its exit code lands in $0: 0 changed, 1 nothing to
; change, more a failure (the PATH as it was).
!macro RUN_PATH_TOOL un
Function ${un}RunPathTool
    ${If} $MultiUser.InstallMode == "AllUsers"
        StrCpy $R9 "system"
    ${Else}
        StrCpy $R9 "user"
    ${EndIf}
    StrCpy $0 "not started"
    ClearErrors
    ExecWait '"$INSTDIR\pellam-path.exe" $R8 $R9' $0
FunctionEnd
!macroend
!insertmacro RUN_PATH_TOOL ""
!insertmacro RUN_PATH_TOOL "un."

Function AddToPath
    StrCpy $R8 "add"
    Call RunPathTool
    ${If} $0 == 0
        WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "AddedToPath" 1
    ${ElseIf} $0 != 1  ; on it already: an earlier install's record stays as it is
        MessageBox MB_OK|MB_ICONSTOP "$(PathNotAdded)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
FunctionEnd

; Takes the folder off the PATH when an install put it there.
!macro REMOVE_FROM_PATH un
Function ${un}RemoveFromPath
    ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "AddedToPath"
    ${If} $0 != 1
        Return
    ${EndIf}
    StrCpy $R8 "remove"
    Call ${un}RunPathTool
    ${If} $0 != 0
    ${AndIf} $0 != 1
        MessageBox MB_OK|MB_ICONSTOP "$(PathNotRemoved)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "AddedToPath"
FunctionEnd
!macroend
!insertmacro REMOVE_FROM_PATH ""
!insertmacro REMOVE_FROM_PATH "un."

; --- install ------------------------------------------------------------------------------------
Function .onInit
    SetRegView 64
    !insertmacro MULTIUSER_INIT
    ; Installing again keeps the folder on the PATH when an install put it there.
    ReadRegDWORD $3 SHCTX "${UNINSTALL_KEY}" "AddedToPath"
    ${GetParameters} $0
    ${StrStr} $1 $0 "/AddToPath"
    ${If} $1 != ""
    ${OrIf} $3 == 1
        SectionGetFlags 1 $2
        IntOp $2 $2 | ${SF_SELECTED}
        SectionSetFlags 1 $2
    ${EndIf}
FunctionEnd

; Started by the shell, not by the installer: the program runs as the user who is logged on,
; never with the installer's elevation.
Function RunAsUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\pellam.exe"'
FunctionEnd

; Each file the install replaces must be writable now, before anything is copied.
!macro CHECK_REPLACEABLE name
    StrCpy $R1 "${name}"
    ${If} ${FileExists} "$INSTDIR\${name}"
        ClearErrors
        FileOpen $R2 "$INSTDIR\${name}" a
        ${If} ${Errors}
            MessageBox MB_OK|MB_ICONSTOP "$(CannotReplace)" /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        FileClose $R2
    ${EndIf}
!macroend

Section "$(ProgramsSection)" SectionPrograms
    SectionIn RO
    Call CloseRunning
    !insertmacro CHECK_REPLACEABLE "pellam.exe"
    !insertmacro CHECK_REPLACEABLE "pellam-cli.exe"
    !insertmacro CHECK_REPLACEABLE "pellam-path.exe"
    SetOutPath "$INSTDIR"
    File "${STAGE}\pellam.exe"
    File "${STAGE}\pellam-cli.exe"
    File "${PATH_TOOL}"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    SetOutPath "$INSTDIR\examples"
    File "${STAGE}\examples\bench-spi.ini"
    File "${STAGE}\examples\bench-3wire.ini"
    ; Beside the program it also tells the program that it is installed: it then keeps its
    ; settings in the user's folder.
    WriteUninstaller "$INSTDIR\uninstall.exe"
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\pellam.exe"
    ; The program copies the example bench into the user's folder on first use: the chips'
    ; images must be written where the user may write.
    CreateShortcut "$SMPROGRAMS\$(SimulatedBench).lnk" "$INSTDIR\pellam.exe" "--try-bench"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pellam.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    ${If} $MultiUser.InstallMode == "AllUsers"
        StrCpy $0 "/AllUsers"
    ${Else}
        StrCpy $0 "/CurrentUser"
    ${EndIf}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $0'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" $0 /S'
    ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "$(PathSection)" SectionPath
SectionEnd

; The PATH as chosen: with the component the folder goes on it; without, an install's earlier
; entry comes off.
Section "-PathChoice"
    ${If} ${SectionIsSelected} ${SectionPath}
        Call AddToPath
    ${Else}
        Call RemoveFromPath
    ${EndIf}
SectionEnd

; --- uninstall ----------------------------------------------------------------------------------
Function un.onInit
    SetRegView 64
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Uninstall"
    Call un.CloseRunning
    Delete "$INSTDIR\pellam.exe"
    Delete "$INSTDIR\pellam-cli.exe"
    ; The Apps entry goes only with the programs: a copy that could not be removed stays
    ; uninstallable.
    ${If} ${FileExists} "$INSTDIR\pellam.exe"
    ${OrIf} ${FileExists} "$INSTDIR\pellam-cli.exe"
        MessageBox MB_OK|MB_ICONSTOP "$(CannotRemove)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    Call un.RemoveFromPath
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\$(SimulatedBench).lnk"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\examples\bench-spi.ini"
    Delete "$INSTDIR\examples\bench-3wire.ini"
    RMDir "$INSTDIR\examples"
    Delete "$INSTDIR\pellam-path.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"  ; only when empty: files the user put there stay
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
