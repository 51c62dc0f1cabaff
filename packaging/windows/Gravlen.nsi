; The Windows installer. scripts/dist generates files.nsh (what each format installs, and the
; same list in reverse for the uninstaller) from packaging/formats and the staged Windows tree,
; and passes VERSION, VENDOR, HOMEPAGE, APPFILES (the staged folder of the host tool) and OUTFILE.
;
; Silent use: Setup.exe /S [/D=folder for the VST 2 plug-in]   (/D= must come last, unquoted)
;             "C:\Program Files\Gravlen\Uninstall.exe" /S
; A 64-bit installer: Gravlen is a 64-bit plug-in, and the 64-bit views of Program Files and the
; registry are then the installer's own.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
!include MUI2.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Gravlen"

Name "Gravlen ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${VENDOR}"
; The folder the directory page and /D= change: where the VST 2 plug-in goes.
InstallDir "$PROGRAMFILES64\VSTPlugins"
; The program folder holds the uninstaller and the command-line host.
!define APPDIR "$PROGRAMFILES64\Gravlen"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Gravlen"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "FileDescription" "Gravlen ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${VENDOR}"

!define MUI_ABORTWARNING
; files.nsh says in SHARED_FOLDERS_TEXT which formats go to the shared folders every host scans.
!include "files.nsh"
!define MUI_DIRECTORYPAGE_TEXT_TOP "${SHARED_FOLDERS_TEXT}Choose the folder your host scans for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST 2 plug-in folder"
!define MUI_PAGE_HEADER_TEXT "Choose the VST 2 plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "Where should Setup put Gravlen for your VST 2 host?"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    ; An earlier install remembered its VST 2 folder; /D= still wins over it.
    ${If} $INSTDIR == "$PROGRAMFILES64\VSTPlugins"
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "VST2Folder"
        StrCmp $0 "" +2
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

Section "Gravlen"
    SetShellVarContext all
    ; A reinstall first removes what the earlier install put in place, through that install's own
    ; uninstaller (it knows its files and the VST 2 folder it chose): installing into another VST 2
    ; folder must not leave the first folder's plug-in behind, unknown to any uninstaller. The
    ; copy runs from the temporary folder and is waited for (_?=), so it can remove the program
    ; folder's files before this install writes them again.
    ${If} ${FileExists} "${APPDIR}\Uninstall.exe"
        InitPluginsDir
        CopyFiles /SILENT "${APPDIR}\Uninstall.exe" "$PLUGINSDIR\EarlierUninstall.exe"
        ExecWait '"$PLUGINSDIR\EarlierUninstall.exe" /S _?=${APPDIR}'
        Delete "$PLUGINSDIR\EarlierUninstall.exe"
    ${EndIf}
    !insertmacro GravlenInstallFiles
    SetOutPath "${APPDIR}"
    File "${APPFILES}\gravlen-host.exe"
    File "${APPFILES}\README.txt"
    File "${APPFILES}\THIRD-PARTY-NOTICES.txt"
    WriteUninstaller "${APPDIR}\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Gravlen ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${APPDIR}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${APPDIR}\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${APPDIR}\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "VST2Folder" "$INSTDIR"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_KB}
SectionEnd

Function un.onInit
    SetRegView 64
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "VST2Folder"
    ${If} $INSTDIR == ""
        MessageBox MB_ICONSTOP|MB_OK "Gravlen's VST 2 folder is not recorded; nothing was removed." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

; Removes exactly the files Setup installed, then each folder it made only if it is empty, so
; other plug-ins in the shared folders stay.
Section "Uninstall"
    SetShellVarContext all
    !insertmacro GravlenUninstallFiles
    Delete "${APPDIR}\gravlen-host.exe"
    Delete "${APPDIR}\README.txt"
    Delete "${APPDIR}\THIRD-PARTY-NOTICES.txt"
    Delete "${APPDIR}\Uninstall.exe"
    RMDir "${APPDIR}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
