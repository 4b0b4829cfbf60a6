#pragma once
// Command identifiers, their "status-bar prompt\ntool tip" strings, the main menu,
// the toolbar layouts and the shell's own texts, kept as data in one place.
#include <QString>
#include <vector>

enum : int {
    // File
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_PRINT_SHEET = 32830,
    ID_FILE_EXPORT = 32831,
    ID_FILE_MRU_FILE1 = 57616, // ... ID_FILE_MRU_FILE1 + 3
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    // Edit
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    // View
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_REFRESH = 32773,
    ID_VIEW_PAGE_BAR = 32832,
    // Label view
    ID_FRAME_PROPERTIES = 32775,
    ID_FRAME_COLOR = 32776,
    ID_FILL_COLOR = 32778,
    ID_INNER_COLOR = 32781,
    ID_ZOOM_IN = 32789,
    ID_ZOOM_OUT = 32790,
    ID_ZOOM_COMBO_PLACE = 32791, // toolbar position that the zoom box takes over
    ID_ZOOM_ACTUAL = 32793,
    ID_ZOOM_FIT = 32794,
    ID_HELP_CONTENTS = 32815,
    // Status bar indicators
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_SCRL = 59139,
    // Controls and resources
    IDC_ZOOM_COMBO = 101,
    IDC_PAGE_BAR = 107,
    IDR_MAINFRAME = 128, // main menu, main toolbar, program icon
    IDR_ZOOMBAR = 137,
    IDB_PAGE_TABS = 134,
    IDB_MAINBAR = 155,
    IDB_ZOOMBAR = 156,
    IDB_MAINBAR_DISABLED = 157, // the main strip greyed, for Undo and Redo with nothing to do
};

constexpr int kRecentFileCount = 4;

// The full string of a command ("Prompt\nTool tip"), empty for an unknown id.
QString CommandString(int id);
// The status-bar prompt: the first line of the command's string.
QString CommandPrompt(int id);
// The tool tip: the second line, or the prompt when there is none.
QString CommandToolTip(int id);

struct MenuItemDef {
    int id;           // 0: separator
    const char* text; // "&New\tCtrl+N": menu text, then the accelerator after a tab
    bool checkable = false;
};
struct MenuPopupDef {
    const char* title;
    std::vector<MenuItemDef> items;
};
// Menu 128. The recent-file entries go where ID_FILE_MRU_FILE1 stands.
const std::vector<MenuPopupDef>& MainMenu();

// The buttons of toolbar resource 128 or 137, in order, 0 for a separator; empty
// for any other number.
std::vector<int> ToolBarButtons(int resourceId);

// The shell's texts.
namespace shelltext {
inline constexpr const char* kAppName = "Sleevix";
inline constexpr const char* kUntitled = "Untitled";
inline constexpr const char* kReady = "Ready";
inline constexpr const char* kFilter = "Sleevix Files (*.slx)";
inline constexpr const char* kAllFilesFilter = "All Files (*)";
inline constexpr const char* kDefaultExtension = ".slx";
inline constexpr const char* kHelpNotAvailable = "Not available in this version.";
inline constexpr const char* kRecentFilePlaceholder = "Recent File";
inline constexpr const char* kSaveChangesFormat = "Save changes to %1?";
inline constexpr const char* kSettingsOrganization = "Brantel/Quorvane";
inline constexpr const char* kSettingsApplication = "Sleevix";
inline constexpr const char* kRecentFileSection = "Recent File List";
inline constexpr const char* kRecentFileEntryFormat = "File%1";
inline constexpr const char* kPageTitles[4] = {"Label", "Fill", "Image", "Text"};
} // namespace shelltext
