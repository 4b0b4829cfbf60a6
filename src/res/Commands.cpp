#include "res/Commands.h"

#include <QStringList>

namespace {

struct CommandDef {
    int id;
    const char* text;
};

const CommandDef kCommands[] = {
    {ID_FILE_NEW, "Start a new label\nNew"},
    {ID_FILE_OPEN, "Open a saved label\nOpen"},
    {ID_FILE_SAVE, "Save the label\nSave"},
    {ID_FILE_SAVE_AS, "Save the label under a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "Choose the paper and its orientation\nPrint Setup"},
    {ID_FILE_PRINT_SHEET, "Put several labels on one sheet and print them\nPrint Sheet"},
    {ID_FILE_EXPORT, "Write the label at its true size to a PDF, SVG or PNG file\nExport"},
    {ID_FILE_PRINT, "Print the label\nPrint"},
    {ID_FILE_PRINT_DIRECT, "Print the label without asking\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Show the printed page\nPrint Preview"},
    {ID_FILE_MRU_FILE1, "Open this label"},
    {ID_FILE_MRU_FILE1 + 1, "Open this label"},
    {ID_FILE_MRU_FILE1 + 2, "Open this label"},
    {ID_FILE_MRU_FILE1 + 3, "Open this label"},
    {ID_APP_ABOUT, "Show the program's name, version and maker\nAbout"},
    {ID_APP_EXIT, "Quit the program, asking to save unsaved changes\nExit"},
    {ID_EDIT_UNDO, "Undo the last change\nUndo"},
    {ID_EDIT_REDO, "Redo the change undone last\nRedo"},
    {ID_VIEW_PAGE_BAR, "Show or hide the page bar\nPage Bar"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToolbar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nStatus Bar"},
    {ID_VIEW_REFRESH, "Refresh screen\nRefresh screen"},
    {ID_FRAME_PROPERTIES, "Additional frame properties\nAdditional frame properties"},
    {ID_FRAME_COLOR, "Select frame and lines\nSelect frame and lines"},
    {ID_FILL_COLOR, "Fill color\nFill color"},
    {ID_INNER_COLOR, "Inner color\nInner color"},
    {ID_ZOOM_IN, "Zoom In\nZoom In"},
    {ID_ZOOM_OUT, "Zoom Out\nZoom Out"},
    {ID_ZOOM_COMBO_PLACE, "Select Zoom Factor\nSelect Zoom Factor"},
    {IDC_ZOOM_COMBO, "Select Zoom Factor\nSelect Zoom Factor"},
    {ID_ZOOM_ACTUAL, "Actual Size\nActual Size"},
    {ID_ZOOM_FIT, "Show the whole label as large as the window allows\nFit to Window"},
    {ID_HELP_CONTENTS, "Show help\nHelp"},
};

} // namespace

QString CommandString(int id)
{
    for (const CommandDef& c : kCommands) {
        if (c.id == id)
            return QString::fromLatin1(c.text);
    }
    return {};
}

QString CommandPrompt(int id)
{
    return CommandString(id).section(QLatin1Char('\n'), 0, 0);
}

QString CommandToolTip(int id)
{
    const QString s = CommandString(id);
    const int nl = s.indexOf(QLatin1Char('\n'));
    return nl < 0 ? s : s.mid(nl + 1);
}

const std::vector<MenuPopupDef>& MainMenu()
{
    static const std::vector<MenuPopupDef> menu = {
        {"&File",
         {
             {ID_FILE_NEW, "&New\tCtrl+N"},
             {ID_FILE_OPEN, "&Open...\tCtrl+O"},
             {ID_FILE_SAVE, "&Save\tCtrl+S"},
             {ID_FILE_SAVE_AS, "Save &As...\tCtrl+Shift+S"},
             {ID_FILE_EXPORT, "&Export..."},
             {0, nullptr},
             {ID_FILE_PRINT, "&Print...\tCtrl+P"},
             {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
             {ID_FILE_PRINT_SHEET, "Print S&heet..."},
             {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
             {0, nullptr},
             {ID_FILE_MRU_FILE1, "Recent File"},
             {0, nullptr},
             {ID_APP_EXIT, "E&xit\tCtrl+Q"},
         }},
        {"&Edit",
         {
             {ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
             {ID_EDIT_REDO, "&Redo\tCtrl+Shift+Z"},
         }},
        {"&View",
         {
             {ID_VIEW_TOOLBAR, "&Toolbar", true},
             {ID_VIEW_STATUS_BAR, "&Status Bar", true},
             {ID_VIEW_PAGE_BAR, "&Page Bar", true},
             {0, nullptr},
             {ID_ZOOM_IN, "Zoom &In\tCtrl++"},
             {ID_ZOOM_OUT, "Zoom &Out\tCtrl+-"},
             {ID_ZOOM_ACTUAL, "&Actual Size\tCtrl+0"},
             {ID_ZOOM_FIT, "&Fit to Window"},
             {0, nullptr},
             {ID_VIEW_REFRESH, "&Refresh"},
         }},
        {"&Help",
         {
             {ID_HELP_CONTENTS, "Help"},
             {0, nullptr},
             {ID_APP_ABOUT, "&About Sleevix..."},
         }},
    };
    return menu;
}

std::vector<int> ToolBarButtons(int resourceId)
{
    switch (resourceId) {
    case IDR_MAINFRAME:
        return {ID_FILE_PRINT_PREVIEW, ID_VIEW_REFRESH, 0, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,
                ID_EDIT_UNDO,          ID_EDIT_REDO,    0, ID_APP_ABOUT};
    case IDR_ZOOMBAR:
        return {ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_COMBO_PLACE, ID_ZOOM_ACTUAL, ID_ZOOM_FIT};
    default:
        return {};
    }
}
