; The Windows installer of TALUMO, made by scripts/package-windows with Debian's makensis from the
; folder that the zip holds too: the program and its Start-menu entry, the batch tool, an
; uninstaller, and on request the folder in the system's PATH so that talumo-cli runs from any
; prompt. Silent: "talumo-VERSION-setup.exe /S" (add /PATH for the PATH entry, /D=FOLDER last for
; another folder); "Desinstalar.exe /S" removes it all again.
;   makensis -DVERSION=1.0.0 -DSOURCE=FOLDER -DUNINSTALL_FILES=LIST.nsh -DOUTFILE=SETUP.exe talumo.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include WordFunc.nsh

!ifndef VERSION | SOURCE | UNINSTALL_FILES | OUTFILE
    !error "VERSION, SOURCE, UNINSTALL_FILES and OUTFILE must be defined"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TALUMO"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "TALUMO ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\TALUMO"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ManifestDPIAware true
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "TALUMO"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do TALUMO"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${SOURCE}/talumo.ico"
!define MUI_UNICON "${SOURCE}/talumo.ico"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\talumo.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Section "TALUMO e o talumo-cli" SectionProgram
    SectionIn RO
    SetRegView 64
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r "${SOURCE}/*.*"
    WriteUninstaller "$INSTDIR\Desinstalar.exe"
    CreateShortcut "$SMPROGRAMS\TALUMO.lnk" "$INSTDIR\talumo.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "TALUMO"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The TALUMO developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\talumo.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "talumo-cli no PATH (em qualquer prompt de comando)" SectionPath
    SetRegView 64
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${WordFind} "$0" ";" "E/$INSTDIR" $1
    ${If} ${Errors} ; not there yet
        ${If} $0 == ""
            WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$INSTDIR"
        ${Else}
            WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0;$INSTDIR"
        ${EndIf}
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
SectionEnd

Function .onInit
    ; /PATH on the command line selects the PATH entry (for a silent installation).
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SectionPath}
    ${EndIf}
FunctionEnd

Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
    ${If} $0 == 1
        ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
        ${WordReplace} "$1" ";$INSTDIR" "" "+" $1
        ${WordReplace} "$1" "$INSTDIR" "" "+" $1
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
    Delete "$SMPROGRAMS\TALUMO.lnk"
    ; Only what the installer put there: a folder chosen by hand may hold other files.
!include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\Desinstalar.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
