#pragma once
// A list's handler runs when its selection really changes. QComboBox::activated
// also fires when the user picks the entry already shown, and re-applying that
// choice would throw away what the user set up since (a custom label size, the
// inner lines); changes made by the data exchange while it fills the list are
// not the user's and are skipped too.
#include "forms/DataExchange.h"

#include <QComboBox>

template <typename Handler> void OnSelChange(QComboBox* combo, QObject* context, Handler handler)
{
    QObject::connect(combo, &QComboBox::currentIndexChanged, context, [handler](int) {
        if (!ddx::InExchange())
            handler();
    });
}
