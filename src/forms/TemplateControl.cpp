#include "forms/TemplateControl.h"

#include <QtGlobal>

void FailTemplateLookup(int id, const char* expectedClass)
{
    qFatal("dialog template has no control %d of class %s", id, expectedClass);
}
