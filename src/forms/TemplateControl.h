#pragma once
// Looking up a control of a built template. A template and the code that uses
// it are written together, so a control that is missing or of another class is
// a programming error. It stops the program at once, with a message naming the
// control, in every build: a check compiled out of release builds would let the
// program run on with a null pointer.
#include "forms/DialogTemplate.h"

#include <QWidget>

// Prints what was looked for and aborts. Never returns.
[[noreturn]] void FailTemplateLookup(int id, const char* expectedClass);

// The control `id` of `widgets` (as BuildDialog returned them) as a T.
template <class T> T* TemplateControl(const DlgWidgets& widgets, int id)
{
    T* control = qobject_cast<T*>(widgets.value(id, nullptr));
    if (!control)
        FailTemplateLookup(id, T::staticMetaObject.className());
    return control;
}
