#pragma once
// The one reading of numbers and colours typed by a user or given on the
// command line. Strict on purpose: a value is its characters and nothing else
// (no spaces, no '+', no other base), so a typo is an error instead of a guess.
// Callers that accept surrounding blanks strip them first.
#include "platform/WinTypes.h"

#include <QStringView>
#include <QtGlobal>

// Decimal digits, with one leading '-' allowed only when lo < 0. False when the
// text is empty or anything else; false as well when the number lies outside
// [lo, hi], and then *outOfRange is set and value is the bound it passed.
bool ParseDecimal(QStringView text, qint64 lo, qint64 hi, qint64& value, bool* outOfRange = nullptr);
// As ParseDecimal, for an int.
bool ParseDecimalInt(QStringView text, int lo, int hi, int& value, bool* outOfRange = nullptr);

// A plain decimal number: digits with at most one '.', at least one digit, one
// leading '-' only when lo < 0, and an optional exponent as JSON writes it
// ("1e-05"); no leading '+', blanks, other bases or words such as "inf". False
// as well when the value lies outside [lo, hi].
bool ParseReal(QStringView text, double lo, double hi, double& value);

// Exactly "#RRGGBB": '#' and six hexadecimal digits (either case).
bool ParseHexColor(QStringView text, COLORREF& color);
