; The Windows installer: both programs, a Start-menu entry and an
; uninstaller, in Spanish. Made by makensis with the paths given on its
; command line:
;   makensis -DSIGILANO_EXE=... -DSIGILANO_CLI_EXE=... -DSIGILANO_ICON=... -DOUTFILE=... sigilano.nsi
Unicode true
; A 64-bit installer for 64-bit programs (and a wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

Name "Sigilano"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Sigilano"
InstallDirRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sigilano" "InstallLocation"
RequestExecutionLevel admin
VIProductVersion "1.0.0.0"
VIAddVersionKey /LANG=1034 "ProductName" "Sigilano"
VIAddVersionKey /LANG=1034 "FileVersion" "1.0.0.0"
VIAddVersionKey /LANG=1034 "ProductVersion" "1.0.0"
VIAddVersionKey /LANG=1034 "FileDescription" "Instalador de Sigilano"
VIAddVersionKey /LANG=1034 "LegalCopyright" "Programa gratuito, de libre distribución"

!define MUI_ICON "${SIGILANO_ICON}"
!define MUI_UNICON "${SIGILANO_ICON}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sigilano"

Section "Sigilano"
    SetRegView 64
    SetOutPath "$INSTDIR"
    ; An earlier copy was "sigilano.exe": removed first, so that the file
    ; takes the name whose title is "Sigilano" on a case-keeping disk too.
    Delete "$INSTDIR\sigilano.exe"
    File "/oname=Sigilano.exe" "${SIGILANO_EXE}"
    File "/oname=sigilano-cli.exe" "${SIGILANO_CLI_EXE}"
    WriteUninstaller "$INSTDIR\desinstalar.exe"

    SetShellVarContext all
    CreateDirectory "$SMPROGRAMS\Sigilano"
    CreateShortcut "$SMPROGRAMS\Sigilano\Sigilano.lnk" "$INSTDIR\Sigilano.exe"
    CreateShortcut "$SMPROGRAMS\Sigilano\Desinstalar Sigilano.lnk" "$INSTDIR\desinstalar.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Sigilano"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "1.0.0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Sigilano.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    Delete "$SMPROGRAMS\Sigilano\Sigilano.lnk"
    Delete "$SMPROGRAMS\Sigilano\Desinstalar Sigilano.lnk"
    RMDir "$SMPROGRAMS\Sigilano"
    Delete "$INSTDIR\Sigilano.exe"
    Delete "$INSTDIR\sigilano-cli.exe"
    Delete "$INSTDIR\desinstalar.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
