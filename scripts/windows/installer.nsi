; The Tapestrel installer: the program under Program Files for every user, a Start-menu entry, "tapestrel" known to
; the Run box, starting with Windows if the user asks for it (off unless chosen on the components page, or /AUTOSTART
; with /S), and an uninstaller that removes the program's own files only. Each user's library stays in that user's
; data folder.
; makensis -DVERSION=x.y.z -DMAKER=name -DFILES=folder -DOUTFILE=setup.exe -DICON=tapestrel.ico installer.nsi
; FILES holds Tapestrel-VERSION (the files) and the lists install-files.nsh and uninstall-files.nsh.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapestrel"
; Where the Run box and ShellExecute look up a program typed without its folder.
!define APP_PATH "Software\Microsoft\Windows\CurrentVersion\App Paths\tapestrel.exe"
!define PROGRAM "$INSTDIR\tapestrel.exe"
; The user's own list of programs Windows starts at logon, and the value the program writes there for itself.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "The Tapestrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tapestrel"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "The Tapestrel"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "The Tapestrel ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${MAKER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run Tapestrel"
!define MUI_FINISHPAGE_RUN_FUNCTION RunTapestrel
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The program files the uninstaller could not remove, one a line.
Var Remaining

Function un.onInit
    SetRegView 64
    ; Pointed at another folder (a "_?=" of the wrong spelling) it would find nothing to remove and then drop the
    ; uninstall entry of the program that stays.
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
        MessageBox MB_OK|MB_ICONSTOP "Tapestrel is not installed in $INSTDIR." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

; A running Tapestrel holds its program file and DLLs, which can then be neither replaced nor removed. It is asked
; to end as its own "--quit" does (its list is saved first; one that does not run says so and nothing happens), and
; the program file is then deleted as soon as it can be, which is the sign that no program of this folder runs any
; more. When it cannot be, the user is asked to end Tapestrel and retry; with nobody to ask (/S), or when the user
; cancels, the function pushes "stuck", else "free".
!macro FREE_PROGRAM un
Function ${un}FreeProgram
    ${IfNot} ${FileExists} "${PROGRAM}"
        Push free
        Return
    ${EndIf}
    ${Do}
        ExecWait '"${PROGRAM}" --quit'
        ; It answers before it ends, and then has a few seconds to hand over the wallpaper it was setting.
        StrCpy $0 0
        ${Do}
            Delete "${PROGRAM}"
            ${IfNot} ${FileExists} "${PROGRAM}"
                Push free
                Return
            ${EndIf}
            IntOp $0 $0 + 1
            ${If} $0 > 20
                ${ExitDo}
            ${EndIf}
            Sleep 500
        ${Loop}
        ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Tapestrel is still running from $INSTDIR and did not end when asked.$\r$\n$\r$\nEnd it ($\"Exit$\" in its window, or in the menu of its icon in the notification area), then choose Retry." /SD IDCANCEL IDRETRY`
            Push stuck
            Return
        ${EndIf}
    ${Loop}
FunctionEnd
!macroend
!insertmacro FREE_PROGRAM ""
!insertmacro FREE_PROGRAM "un."

; The installer runs as an administrator, and Tapestrel must run as the user who logged on: with that user's
; library and on that user's desktop. Explorer runs as that user, so it is handed the program. Wine has no
; administrator apart from the user (and its Explorer starts no programs), so there the program is started itself.
Function RunTapestrel
    System::Call 'kernel32::GetModuleHandle(t "ntdll.dll") p.r0'
    System::Call 'kernel32::GetProcAddress(p r0, m "wine_get_version") p.r1'
    ${If} $1 <> 0
        Exec '"${PROGRAM}"'
    ${Else}
        Exec '"$WINDIR\explorer.exe" "${PROGRAM}"'
    ${EndIf}
FunctionEnd

Section "Tapestrel" SectionProgram
    SectionIn RO
    SetShellVarContext all
    Call FreeProgram
    Pop $0
    ${If} $0 != free
        Abort "Tapestrel still runs from $INSTDIR, so it cannot be replaced. Nothing was installed."
    ${EndIf}
    SetOutPath "$INSTDIR"
    !include "${FILES}/install-files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\The Tapestrel.lnk" "${PROGRAM}"
    WriteRegStr HKLM "${APP_PATH}" "" "${PROGRAM}"
    WriteRegStr HKLM "${KEY}" "DisplayName" "The Tapestrel"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "${PROGRAM}"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

; Off unless chosen. The program writes its own entry (the user's Run key, naming the installed program with
; --tray), so the entry is the one "--autostart off" and the preferences window know. It goes to the account the
; installer runs as: the user's own when that user is an administrator.
Section /o "Start Tapestrel when Windows starts" SectionAutostart
    ExecWait '"${PROGRAM}" --autostart on' $0
    ${If} $0 != 0
        DetailPrint "Starting with Windows could not be turned on (status $0)."
    ${EndIf}
SectionEnd

; After the sections, whose numbers it uses.
Function .onInit
    SetRegView 64
    ; A silent install chooses from its command line.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART" $1
    ${IfNot} ${Errors}
        SectionGetFlags ${SectionAutostart} $1
        IntOp $1 $1 | ${SF_SELECTED}
        SectionSetFlags ${SectionAutostart} $1
    ${EndIf}
FunctionEnd

; Removes one installed file, noting it when it stays.
!macro REMOVE_FILE NAME
    Delete "$INSTDIR\${NAME}"
    ${If} ${FileExists} "$INSTDIR\${NAME}"
        StrCpy $Remaining "$Remaining$\r$\n$INSTDIR\${NAME}"
    ${EndIf}
!macroend

Section "Uninstall"
    SetShellVarContext all
    Call un.FreeProgram
    Pop $0
    ${If} $0 != free
        Abort "Tapestrel still runs from $INSTDIR, so it cannot be removed. It stays installed."
    ${EndIf}
    ; Only what was installed: a folder the user chose may hold other files, and the pictures are the user's.
    StrCpy $Remaining ""
    !include "${FILES}/uninstall-files.nsh"
    ; The entry in the list of programs, the Start menu's and the uninstaller stay for as long as a file does, so
    ; that the uninstall can be run again: an install is never left that nothing removes.
    ${If} $Remaining != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION "These files of Tapestrel are in use by another program and could not be removed:$Remaining$\r$\n$\r$\nTapestrel stays in the list of installed programs: uninstall it again once that program has ended." /SD IDOK
        Abort "Some files of Tapestrel could not be removed. It stays installed."
    ${EndIf}
    Delete "$SMPROGRAMS\The Tapestrel.lnk"
    ; Only the entry of this install: one that a copy elsewhere (an unpacked zip) wrote stays.
    ReadRegStr $0 HKCU "${RUN_KEY}" "Tapestrel"
    ${If} $0 == '"${PROGRAM}" --tray'
        DeleteRegValue HKCU "${RUN_KEY}" "Tapestrel"
    ${EndIf}
    DeleteRegKey HKLM "${APP_PATH}"
    DeleteRegKey HKLM "${KEY}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
