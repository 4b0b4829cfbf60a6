#pragma once
// Dialog templates as data: every control with its id, kind, text, items,
// position and size in dialog units, and style flags. BuildDialog creates the Qt
// widgets for a template inside a parent and places them by converting dialog
// units with the dialog font's base units.
#include "forms/DialogUnits.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

enum class DlgKind {
    GroupBox,
    Static, // label text
    Edit,
    PushButton,
    DefPushButton,
    CheckBox,    // auto check box
    RadioButton, // auto radio button
    DropList,    // drop-down list combo box
    Icon,        // static icon
    Frame,       // static frame / placeholder
    SpinButton,  // up-down control attached to the previous edit
    Custom,      // owner-drawn area; the caller creates the widget
};

// Style flags (combine with |).
enum DlgStyle : unsigned {
    DS_None = 0,
    DS_Disabled = 1u << 0,
    DS_Hidden = 1u << 1,
    DS_PushLike = 1u << 2,
    DS_Flat = 1u << 3,
    DS_Group = 1u << 4, // starts a new group (radio buttons)
    DS_Multiline = 1u << 5,
    DS_ReadOnly = 1u << 6,
    DS_Sorted = 1u << 7,
    DS_VScroll = 1u << 8,
    DS_HScroll = 1u << 9,
    DS_Border = 1u << 10,
    DS_WantReturn = 1u << 11,
    DS_AutoHScroll = 1u << 12,
    DS_AutoVScroll = 1u << 13,
    DS_Number = 1u << 14,
    DS_TextLeft = 1u << 15, // check box text left of the box
    DS_TextTop = 1u << 16,
    DS_Center = 1u << 17, // centred text
    DS_Sunken = 1u << 18, // sunken client edge
    DS_BlackFrame = 1u << 19,
};

struct DlgItem {
    int id = -1; // -1 for controls without an id
    DlgKind kind = DlgKind::Static;
    QString text;
    QRect rect; // x, y, width, height in dialog units
    unsigned style = DS_None;
    QStringList items; // list items of a DropList, in order
};

struct DlgTemplate {
    int id = 0;
    QString caption;
    QSize size; // dialog units
    std::vector<DlgItem> items;
};

// Widgets created by BuildDialog, by control id (controls without an id are not listed).
using DlgWidgets = QHash<int, QWidget*>;
