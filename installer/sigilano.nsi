; The Windows installer: both programs, a Start-menu entry and an
; uninstaller, in Spanish. Made by makensis with the paths given on its
; command line:
;   makensis -DSIGILANO_EXE=... -DSIGILANO_CLI_EXE=... -DSIGILANO_ICON=...
;            -DSIGILANO_SIDE=... -DSIGILANO_HEADER=... -DOUTFILE=... sigilano.nsi
; Its Spanish sentences are written here, where makensis reads them, not in
; words/Words.h. The version information is Spanish 1034 (0x040A), as the
; programs' is and as makensis's Spanish pages are.
Unicode true
; A 64-bit installer for 64-bit programs (and a wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
; The files keep no date of their own in the installer (installed, they have
; the time of the install), so the same programs give the same installer.
SetDateSave off
!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

Name "Sigilano"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Sigilano"
InstallDirRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sigilano" "InstallLocation"
RequestExecutionLevel admin
BrandingText "Sigilano ${SIGILANO_VERSION}"
VIProductVersion "${SIGILANO_VERSION}.0"
VIAddVersionKey /LANG=1034 "ProductName" "Sigilano"
VIAddVersionKey /LANG=1034 "FileVersion" "${SIGILANO_VERSION}.0"
VIAddVersionKey /LANG=1034 "ProductVersion" "${SIGILANO_VERSION}"
VIAddVersionKey /LANG=1034 "FileDescription" "Instalador de Sigilano"
VIAddVersionKey /LANG=1034 "LegalCopyright" "Programa gratuito, de libre distribución"

!define MUI_ICON "${SIGILANO_ICON}"
!define MUI_UNICON "${SIGILANO_ICON}"
; The program's own pictures (resources/artwork/draw-artwork.cpp).
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIGILANO_SIDE}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${SIGILANO_HEADER}"
!define MUI_HEADERIMAGE_UNBITMAP "${SIGILANO_HEADER}"
!insertmacro MUI_PAGE_WELCOME
Page custom CloseProgramShow CloseProgramLeave
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
UninstPage custom un.CloseProgramShow un.CloseProgramLeave
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sigilano"

; The checks and the page below serve the installer and the uninstaller
; alike: each has its own copy of a function, the uninstaller's named "un.".
; WHAT is the work the page names ("instalación", "desinstalación"), DONE
; what it does to the files ("reemplazar", "quitar").

; $0 is 1 when a copy of the program or the tool in $INSTDIR is running, 0
; otherwise: the file of a running program cannot be opened for writing, and
; so could not be replaced or removed.
!macro ProgramRunningFunction PREFIX
Function ${PREFIX}ProgramRunning
    StrCpy $0 0
    ${If} ${FileExists} "$INSTDIR\Sigilano.exe"
        ClearErrors
        FileOpen $1 "$INSTDIR\Sigilano.exe" a
        ${If} ${Errors}
            StrCpy $0 1
        ${Else}
            FileClose $1
        ${EndIf}
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\sigilano-cli.exe"
        ClearErrors
        FileOpen $1 "$INSTDIR\sigilano-cli.exe" a
        ${If} ${Errors}
            StrCpy $0 1
        ${Else}
            FileClose $1
        ${EndIf}
    ${EndIf}
FunctionEnd
!macroend

; Shown only while the program is running: asks the user to close it, with
; "Reintentar" to go on once it is closed and "Cancelar" to leave things as
; they were.
Var CloseProgramText
!macro CloseProgramPage PREFIX WHAT DONE
Function ${PREFIX}CloseProgramShow
    Call ${PREFIX}ProgramRunning
    ${If} $0 == 0
        Abort ; not running: no page
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Sigilano está abierto" "Ciérrelo para continuar la ${WHAT}."
    nsDialogs::Create 1018
    Pop $1
    ${NSD_CreateLabel} 0 0 100% 60u "Sigilano está abierto en este equipo, y sus archivos no se pueden ${DONE} mientras lo esté.$\r$\n$\r$\nCierre Sigilano (y sigilano-cli, si lo está usando) y pulse Reintentar. Cancelar deja la ${WHAT} como estaba."
    Pop $CloseProgramText
    GetDlgItem $1 $HWNDPARENT 1
    SendMessage $1 ${WM_SETTEXT} 0 "STR:&Reintentar"
    nsDialogs::Show
FunctionEnd

Function ${PREFIX}CloseProgramLeave
    Call ${PREFIX}ProgramRunning
    ${If} $0 == 1
        ${NSD_SetText} $CloseProgramText "Sigilano sigue abierto. Ciérrelo y pulse Reintentar, o pulse Cancelar."
        Abort ; stays on the page
    ${EndIf}
FunctionEnd
!macroend

!insertmacro ProgramRunningFunction ""
!insertmacro ProgramRunningFunction "un."
!insertmacro CloseProgramPage "" "instalación" "reemplazar"
!insertmacro CloseProgramPage "un." "desinstalación" "quitar"

; The folder of an earlier install comes back from its uninstall entry with
; a backslash at its end: the folder field shows it as it was written.
Function DirectoryShow
    ${NSD_GetText} $mui.DirectoryPage.Directory $0
    StrLen $1 $0
    StrCpy $2 $0 1 -1
    ${If} $2 == "\"
    ${AndIf} $1 > 3 ; "C:\" keeps its own
        StrCpy $0 $0 -1
        ${NSD_SetText} $mui.DirectoryPage.Directory $0
    ${EndIf}
FunctionEnd

Section "Sigilano"
    SetRegView 64
    ; Silently there is no one to ask: a running copy fails the install with
    ; status 2, before anything is written (and so it is when the program
    ; was started again after the page above).
    Call ProgramRunning
    ${If} $0 == 1
        SetErrorLevel 2
        MessageBox MB_OK|MB_ICONSTOP "Sigilano está abierto, y sus archivos no se pueden reemplazar. Ciérrelo y vuelva a instalar." /SD IDOK
        Abort
    ${EndIf}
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
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${SIGILANO_VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Sigilano.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
    ; The quiet command runs the uninstaller in place: started without "_?=",
    ; it would copy itself to the temporary folder, start the copy and end
    ; at once with status 0, whatever the copy then does; in place, its
    ; status is the uninstall's own (2 while the program is running).
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S _?=$INSTDIR'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Equipo de desarrollo de Sigilano"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0" ; in KiB
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The copy the uninstaller run in place leaves behind (/LIMPIAR): waits
; until the uninstaller has ended and its file can go (a minute at most),
; removes it and the folder, and ends; the copy itself goes from the
; temporary folder when Windows next starts.
Function un.onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/LIMPIAR" $1
    ${If} ${Errors}
        Return
    ${EndIf}
    SetSilent silent
    StrCpy $2 0
    ${Do}
        Delete "$INSTDIR\desinstalar.exe"
        ${IfNotThen} ${FileExists} "$INSTDIR\desinstalar.exe" ${|} ${ExitDo} ${|}
        ${IfThen} $2 >= 600 ${|} ${ExitDo} ${|}
        Sleep 100
        IntOp $2 $2 + 1
    ${Loop}
    RMDir "$INSTDIR"
    Delete /REBOOTOK "$EXEPATH"
    Quit
FunctionEnd

Section "Uninstall"
    SetRegView 64
    ; As the install: silently, or should the program have been started
    ; again after the page above, a running copy fails the uninstall with
    ; status 2 before anything is removed.
    Call un.ProgramRunning
    ${If} $0 == 1
        SetErrorLevel 2
        MessageBox MB_OK|MB_ICONSTOP "Sigilano está abierto, y sus archivos no se pueden quitar. Ciérrelo y vuelva a desinstalar." /SD IDOK
        Abort
    ${EndIf}
    SetShellVarContext all
    Delete "$SMPROGRAMS\Sigilano\Sigilano.lnk"
    Delete "$SMPROGRAMS\Sigilano\Desinstalar Sigilano.lnk"
    RMDir "$SMPROGRAMS\Sigilano"
    Delete "$INSTDIR\Sigilano.exe"
    Delete "$INSTDIR\sigilano-cli.exe"
    ; Run in place, as the registered quiet command runs it, the uninstaller
    ; is the file running, which cannot be removed while it runs: a copy of
    ; it in the temporary folder waits for it to end, then removes it and
    ; the folder (un.onInit, /LIMPIAR).
    ClearErrors
    Delete "$INSTDIR\desinstalar.exe"
    ${If} ${Errors}
        GetTempFileName $1
        CopyFiles /SILENT "$EXEPATH" $1
        Rename $1 "$1.exe"
        Exec '"$1.exe" /LIMPIAR _?=$INSTDIR'
    ${EndIf}
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
