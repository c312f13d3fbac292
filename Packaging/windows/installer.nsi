; The Windows installer, built by Packaging/windows/make-installer.sh with Debian's makensis, which
; defines PRODUCT, COMPANY, WEBSITE, VERSION, STAGE (the folder with Thudlantern.vst3 and the
; licence texts), FILES and UNFILES (the generated lists of what is installed and removed, file by
; file), SIZE_KB and OUTFILE.
;
; The bundle goes into the 64-bit Common Files\VST3 folder, where every 64-bit host looks; the
; uninstaller, the licence and the notices into Program Files\<company>\<product>. The stub is the
; 64-bit one, but the folders and the registry view are named as 64-bit anyway, so that the same
; script stays right with a 32-bit stub.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_FOLDER "$COMMONFILES64\VST3"
!define COMPANY_FOLDER "$PROGRAMFILES64\${COMPANY}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${COMPANY_FOLDER}\${PRODUCT}"
BrandingText "${COMPANY}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COMPANY}, GNU GPL version 3 or later"

!define MUI_WELCOMEPAGE_TITLE "${PRODUCT} ${VERSION} by ${COMPANY}"
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} VST3 plug-in, version ${VERSION}, into $\r$\n${VST3_FOLDER}, where your host finds it after a rescan.$\r$\n$\r$\nAn older version is replaced."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var madeVst3Folder

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Install"
  ; An installed version goes first, by its own uninstaller and its own list, so that a file it
  ; had and this one has not does not stay behind. Run in place (_?=), the uninstaller waits
  ; until it is done, and leaves itself for us to delete.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the installed version from $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0' $1
    ${If} $1 != 0
      Abort "The installed version could not be removed (its uninstaller ended with $1)."
    ${EndIf}
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  ; The VST3 folder is the system's; it is removed again only if this installer made it.
  StrCpy $madeVst3Folder 0
  ${IfNot} ${FileExists} "${VST3_FOLDER}\*.*"
    StrCpy $madeVst3Folder 1
  ${EndIf}

  !include "${FILES}"

  SetOutPath "$INSTDIR"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeVst3Folder" $madeVst3Folder
SectionEnd

Section "Uninstall"
  ; File by file and folder by folder what the installer put there: whatever else a host or the
  ; user left in those folders stays, and so do the folders that hold it.
  !include "${UNFILES}"

  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "${COMPANY_FOLDER}"

  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeVst3Folder"
  ${If} $0 == 1
    RMDir "${VST3_FOLDER}"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; Started from the list of programs, the uninstaller runs from a copy of itself in the temporary
  ; folder, so that it can delete the installed one; the copy cannot delete itself while it runs,
  ; and NSIS leaves it there. A hidden command prompt deletes it and its folder a moment after it
  ; ends. (Run in place, as an upgrade runs it, it is the installed one, which the installer
  ; deletes.)
  ${If} $EXEDIR != $INSTDIR
    SetOutPath "$TEMP" ; the prompt's own folder, which it could not remove
    ExecShell "" "$SYSDIR\cmd.exe" '/c ping -n 3 127.0.0.1 >nul & del /f /q "$EXEPATH" & rmdir "$EXEDIR"' SW_HIDE
  ${EndIf}
SectionEnd
