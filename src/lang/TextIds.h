// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace vdx {

// Every entry of the text table the program reads, with its role. The
// language files set them under "[Vars]". Texts from 36 on are this
// program's own additions; "%1" in them stands for a name or number filled
// in where the text is shown, and a detail (the file and the reason) may
// follow on a line of its own.
enum TextId : int {
    kTextOpenDialogTitle = 0,
    kTextNotACatalogue = 1,
    kTextScanCannotStart = 3,
    kTextSearchNeedsCatalogue = 4,
    kTextNewDialogTitle = 5,
    kTextScanNeedsCatalogue = 6,
    kTextNoMirrorToRemove = 7,
    kTextRemoveQuestion = 8,  // followed by " ", the mirror name and "?"
    kTextConvertSourceTitle = 9,
    kTextConvertTargetTitle = 10,
    kTextConvertNamesWrong = 11,  // a name empty, or both the same file
    kTextAlreadyCurrent = 12,
    kTextNotBupNames = 13,
    kTextMirrorListTip = 14,
    kTextHelpCannotOpen = 15,
    kTextStatusMirrorsListed = 16,  // after the mirror count
    kTextStatusStart = 17,  // first piece of every status text
    kTextStatusReady = 18,
    kTextStatusTreeShown = 19,
    kTextListsNeedCatalogue = 20,
    kTextNoFilters = 21,
    kTextNoListTarget = 22,
    kTextListSaveTitle = 23,
    kTextConversionNotice = 26,
    kTextInfoCatalogue = 27,  // report texts 27 to 34
    kTextInfoReading = 28,
    kTextInfoStartFound = 29,
    kTextInfoEndFound = 30,
    kTextInfoSummary = 31,
    kTextInfoMirrors = 32,
    kTextInfoFiles = 33,
    kTextInfoTotalSize = 34,
    kTextInfoNeedsCatalogue = 35,

    kTextCannotOpenCatalogue = 36,  // detail follows
    kTextCannotCreateCatalogue = 37,  // detail follows
    kTextReplaceQuestion = 38,  // %1: the file
    kTextCatalogueNotChanged = 39,  // detail follows
    kTextLanguageFallback = 40,  // status; %1: the language file
    kTextInvalidPattern = 41,  // detail follows
    kTextInvalidFilter = 42,  // detail follows
    kTextScanSkipped = 43,  // status; %1: how many
    kTextListNotWritten = 44,  // detail follows
    kTextCatalogueUnreadable = 45,  // detail follows
    kTextConversionFailed = 46,  // detail follows
    kTextScanProgress = 47,  // %1: files recorded so far
    kTextWaitForReader = 48,
    kTextScanFailed = 49,  // detail follows
    kTextHomeFolder = 50,  // drive list entry; %1: the folder
    kTextChooseFolderEntry = 51,  // last drive list entry
    kTextChooseFolderTitle = 52,  // title of the folder chooser
    kTextLanguageNotChanged = 53,  // detail follows
    kTextNoLanguageList = 54,  // detail follows
    kTextLeftoverBackups = 55,  // %1: the folder; the copies follow
    kTextLeftoverBackupOf = 56,  // %1: a leftover copy; %2: its catalogue
    kTextHelpViewerMissing = 57,  // status: xdg-open cannot be started
    kTextHelpViewerFailed = 58,  // status: xdg-open found no viewer
    kTextListWritten = 59,  // status; %1: the file
    kTextCatalogueConverted = 60,  // status; %1: the file
    kTextScanCancelled = 64,  // status
    kTextConnectedAt = 95,  // mirror list tip of a mounted mirror; %1: the mount point
    kTextOpenEntry = 96,  // tree menu
    kTextOpenContainingFolder = 97,  // tree menu
    kTextConnectMirror = 98,  // tree menu; %1: the mirror; label and location may follow
    kTextConnectLabel = 99,  // %1: the volume's label
    kTextEntryNotThere = 100,  // %1: the path
    kTextOpenerMissing = 101,  // status: xdg-open cannot be started; %1: the path
    kTextOpenerFailed = 102,  // status: xdg-open found no program; %1: the path
    kTextFolderNotOnVolume = 103,  // tree menu; %1: where the mirror's volume is mounted

    // The record of a mirror (information dialog, statistics); labels
    // 110 to 123 in the order the record is shown.
    kTextRecordScanned = 110,
    kTextRecordFolder = 111,
    kTextRecordFilePattern = 112,
    kTextRecordVolumeLabel = 113,
    kTextRecordMountPoint = 114,
    kTextRecordUuid = 115,
    kTextRecordFileSystem = 116,
    kTextRecordVolumeSize = 117,
    kTextRecordFreeSpace = 118,
    kTextRecordFiles = 119,
    kTextRecordBytes = 120,
    kTextRecordFoldersSkipped = 121,
    kTextRecordFilesSkipped = 122,
    kTextRecordProgramVersion = 123,
    kTextRecordMissing = 124,  // the mirror has no record
    kTextRecordUnknown = 125,  // the record lacks the fact
    kTextRecordSizeWithBytes = 126,  // %1: the size in units; %2: the bytes
    kTextRecordScanLine = 127,  // statistics; %1: mirror; %2: scan date; %3: volume
    kTextMirrorInfoNeedsMirror = 128,
    kTextRecordNotSaved = 129,  // detail follows
    kTextColumnName = 130,  // tree column
    kTextColumnSize = 131,  // tree and hit list column
    kTextColumnFiles = 132,  // tree column: files under a folder
    kTextSizeInBytes = 133,  // tool tip; %1: the exact bytes
    kTextColumnHit = 134,  // hit list column: the hit
    kTextColumnMirror = 135,  // hit list column
    kTextHitCountWithSize = 136,  // %1: the number of hits; %2: their total size
    kTextCopyHits = 137,  // hit list menu
    kTextColumnModified = 138,  // tree column: a file's modification time, a folder's newest
    kTextNoModificationTimes = 139,  // statistics; %1: a mirror the store holds no times for
    kTextRecordStale = 140,  // mirror information: the store holds nothing for the lines as they are now
    kTextNoMirrorToUpdate = 75,
    kTextUpdateRootMissing = 76,  // question; %1: the mirror name
    kTextUpdateFolderTitle = 77,  // title of the folder chooser; %1: the mirror name
    kTextUpdateFailed = 78,  // detail follows
    kTextUpdateCancelled = 79,  // status
    kTextUpdateDiscarded = 80,  // status
    kTextUpdateDone = 81,  // status; %1: the mirror name; %2 to %5: added, removed, resized, retimed
    kTextUpdateCounts = 82,  // %1 to %4: added, removed, resized, retimed (same size, another time)
    kTextUpdateRecordNotWritten = 83,  // detail follows
    kTextRecordsNotChanged = 65,  // the catalogue changed, its companion file not; detail follows
    kTextRecordsUnreadable = 66,  // the companion file is ignored; detail follows
    kTextDupesNeedCatalogue = 160,
    kTextDupesNotASize = 161,  // the smallest size typed is none
    kTextDupesColumnName = 162,
    kTextDupesColumnSize = 163,
    kTextDupesColumnCopies = 164,
    kTextDupesColumnWasted = 165,
    kTextDupesSummary = 166,  // %1: groups; %2: the space the extra copies take
    // Comparing two mirrors.
    kTextCompareNeedsCatalogue = 180,
    kTextCompareNeedsTwo = 181,  // not exactly two mirrors selected
    kTextCompareFailed = 182,  // detail follows
    kTextCompareMirrors = 183,  // %1: mirror A; %2: mirror B
    kTextCompareCounts = 184,  // %1: only in A; %2: only in B; %3: with another size
    // Names beyond the code page.
    kTextOriginalNamesKept = 240,  // %1: entries whose names the code page could not hold
    kTextOriginalNamesDamaged = 241,  // %1: original names left out
    kTextStoredNameTip = 242,  // %1: the path as the catalogue stores it
    kTextSizeUnitBytes = 145,  // the search dialog's size units
    kTextSizeUnitKb = 146,
    kTextSizeUnitMb = 147,
    kTextSizeUnitGb = 148,
    kTextSizeInvalid = 149,  // %1: what the size box holds
    kTextSizeRangeCrossed = 150,  // "at least" above "at most"
    // The forms for exactly one of texts that follow a count (see CountedText).
    kTextStatusMirrorListed = 210,  // of kTextStatusMirrorsListed
    kTextScanSkippedOne = 211,  // of kTextScanSkipped
    kTextDupesSummaryOne = 212,  // of kTextDupesSummary
    kTextSizeInOneByte = 213,  // of kTextSizeInBytes
};

// The texts a language file must set: those the program reads.
inline constexpr TextId kUsedTexts[] = {
    kTextOpenDialogTitle,
    kTextNotACatalogue,
    kTextScanCannotStart,
    kTextSearchNeedsCatalogue,
    kTextNewDialogTitle,
    kTextScanNeedsCatalogue,
    kTextNoMirrorToRemove,
    kTextRemoveQuestion,
    kTextConvertSourceTitle,
    kTextConvertTargetTitle,
    kTextConvertNamesWrong,
    kTextAlreadyCurrent,
    kTextNotBupNames,
    kTextMirrorListTip,
    kTextHelpCannotOpen,
    kTextStatusMirrorsListed,
    kTextStatusStart,
    kTextStatusReady,
    kTextStatusTreeShown,
    kTextListsNeedCatalogue,
    kTextNoFilters,
    kTextNoListTarget,
    kTextListSaveTitle,
    kTextConversionNotice,
    kTextInfoCatalogue,
    kTextInfoReading,
    kTextInfoStartFound,
    kTextInfoEndFound,
    kTextInfoSummary,
    kTextInfoMirrors,
    kTextInfoFiles,
    kTextInfoTotalSize,
    kTextInfoNeedsCatalogue,
    kTextCannotOpenCatalogue,
    kTextCannotCreateCatalogue,
    kTextReplaceQuestion,
    kTextCatalogueNotChanged,
    kTextLanguageFallback,
    kTextInvalidPattern,
    kTextInvalidFilter,
    kTextScanSkipped,
    kTextListNotWritten,
    kTextCatalogueUnreadable,
    kTextConversionFailed,
    kTextScanProgress,
    kTextWaitForReader,
    kTextScanFailed,
    kTextHomeFolder,
    kTextChooseFolderEntry,
    kTextChooseFolderTitle,
    kTextLanguageNotChanged,
    kTextNoLanguageList,
    kTextLeftoverBackups,
    kTextLeftoverBackupOf,
    kTextHelpViewerMissing,
    kTextHelpViewerFailed,
    kTextListWritten,
    kTextCatalogueConverted,
    kTextScanCancelled,
    kTextConnectedAt,
    kTextOpenEntry,
    kTextOpenContainingFolder,
    kTextConnectMirror,
    kTextConnectLabel,
    kTextEntryNotThere,
    kTextOpenerMissing,
    kTextOpenerFailed,
    kTextFolderNotOnVolume,
    kTextRecordScanned,
    kTextRecordFolder,
    kTextRecordFilePattern,
    kTextRecordVolumeLabel,
    kTextRecordMountPoint,
    kTextRecordUuid,
    kTextRecordFileSystem,
    kTextRecordVolumeSize,
    kTextRecordFreeSpace,
    kTextRecordFiles,
    kTextRecordBytes,
    kTextRecordFoldersSkipped,
    kTextRecordFilesSkipped,
    kTextRecordProgramVersion,
    kTextRecordMissing,
    kTextRecordUnknown,
    kTextRecordSizeWithBytes,
    kTextRecordScanLine,
    kTextMirrorInfoNeedsMirror,
    kTextRecordNotSaved,
    kTextColumnName,
    kTextColumnSize,
    kTextColumnFiles,
    kTextSizeInBytes,
    kTextColumnHit,
    kTextColumnMirror,
    kTextHitCountWithSize,
    kTextCopyHits,
    kTextColumnModified,
    kTextNoModificationTimes,
    kTextRecordStale,
    kTextNoMirrorToUpdate,
    kTextUpdateRootMissing,
    kTextUpdateFolderTitle,
    kTextUpdateFailed,
    kTextUpdateCancelled,
    kTextUpdateDiscarded,
    kTextUpdateDone,
    kTextUpdateCounts,
    kTextUpdateRecordNotWritten,
    kTextRecordsNotChanged,
    kTextRecordsUnreadable,
    kTextDupesNeedCatalogue,
    kTextDupesNotASize,
    kTextDupesColumnName,
    kTextDupesColumnSize,
    kTextDupesColumnCopies,
    kTextDupesColumnWasted,
    kTextDupesSummary,
    kTextCompareNeedsCatalogue,
    kTextCompareNeedsTwo,
    kTextCompareFailed,
    kTextCompareMirrors,
    kTextCompareCounts,
    kTextOriginalNamesKept,
    kTextOriginalNamesDamaged,
    kTextStoredNameTip,
    kTextSizeUnitBytes,
    kTextSizeUnitKb,
    kTextSizeUnitMb,
    kTextSizeUnitGb,
    kTextSizeInvalid,
    kTextSizeRangeCrossed,
    kTextStatusMirrorListed,
    kTextScanSkippedOne,
    kTextDupesSummaryOne,
    kTextSizeInOneByte,
};

}  // namespace vdx
