#pragma once
// Every help context number the program opens, in one table: the help pages are looked up by
// these numbers, so a number belongs to exactly one topic. 0 means "no help topic".
inline constexpr int kNoHelpContext = 0;

// The configuration wizard, Page1 to Page6; its last two pages have no topic.
inline constexpr int kConfWizPage1HelpContext = 1000;
inline constexpr int kConfWizPage2HelpContext = 1001;
inline constexpr int kConfWizPage3HelpContext = 1002;
inline constexpr int kConfWizPage4HelpContext = 1003;
inline constexpr int kConfWizPage5HelpContext = 1004;
inline constexpr int kConfWizPage6HelpContext = 1005;

inline constexpr int kFilePropertiesHelpContext = 3001;
inline constexpr int kFindHelpContext = 3005;
inline constexpr int kImageViewerHelpContext = 3008;
inline constexpr int kPdfViewerHelpContext = 3009;
inline constexpr int kMediaPlayerHelpContext = 3010;
inline constexpr int kFolderPropertiesHelpContext = 4001;
inline constexpr int kChangePassHelpContext = 5001;
inline constexpr int kTempChoiceHelpContext = 6001;
inline constexpr int kFileMonitorHelpContext = 6002;
inline constexpr int kBackupHelpContext = 7001;
inline constexpr int kRestoreHelpContext = 7002;

// The serious-problem box of an integrity failure, wherever it is met.
inline constexpr int kIntegrityHelpContext = 8001;
