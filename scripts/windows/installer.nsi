; The Tapestrel installer: the program under Program Files for every user, a Start-menu entry, and an uninstaller
; that removes the program's own files only. Each user's library stays in that user's data folder.
; makensis -DVERSION=x.y.z -DMAKER=name -DFILES=folder -DOUTFILE=setup.exe -DICON=tapestrel.ico installer.nsi
; FILES holds Tapestrel-VERSION (the files) and the lists install-files.nsh and uninstall-files.nsh.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapestrel"

Name "The Tapestrel ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Tapestrel"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"
ShowInstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "The Tapestrel"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "The Tapestrel ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${MAKER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Tapestrel"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    !include "${FILES}/install-files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\The Tapestrel.lnk" "$INSTDIR\tapestrel.exe"
    WriteRegStr HKLM "${KEY}" "DisplayName" "The Tapestrel"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\tapestrel.exe"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\The Tapestrel.lnk"
    ; Only what was installed: a folder the user chose may hold other files, and the pictures are the user's.
    !include "${FILES}/uninstall-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${KEY}"
SectionEnd
