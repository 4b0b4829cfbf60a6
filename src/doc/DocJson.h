#pragma once
// The document's fields by name, as the command line shows and sets them:
// camelCase names without the member prefix, the font as an object
// ("font.height" when set), colours as "#RRGGBB", the two flags as true/false,
// and text line breaks as "\n" (CR LF in the document).
#include <QString>
#include <QStringList>

struct CLabelData;

// Every field as a JSON object in file order, followed by labelWidth and
// labelHeight as the program applies them after opening. Ends with a newline.
QString DocToJson(const CLabelData& doc);

// Sets the field named key from its command-line text. On a bad key or value
// returns false with a message naming it, and changes nothing.
// labelType also applies the type as choosing it does (preset size, inner lines); labelWidth and labelHeight
// (0.1 mm, positive) set a "Create Your Own" size, which the caller checks
// against the final label type.
bool SetDocField(CLabelData& doc, const QString& key, const QString& value, QString* error);

// The keys SetDocField accepts, in file order.
QStringList DocFieldKeys();
