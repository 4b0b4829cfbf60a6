#pragma once
// The window around a label view in tests: a zoom list of the 40 factors, a
// page bar flag, and the view's dialogs answered by functions the test sets.
// A dialog without a function counts the call and answers Cancel, except the
// colour picker, which runs the real one (tests drive it with OnNextModal).
#include "view/ColorCommands.h"
#include "view/SleevixView.h"

#include <QComboBox>
#include <QString>
#include <functional>

class FakeViewHost : public CViewHost {
public:
    FakeViewHost()
    {
        for (int v = 25; v <= 1000; v += 25)
            combo.addItem(QString::number(v));
        combo.setCurrentIndex(3);
    }
    QComboBox* GetZoomCombo() override { return &combo; }
    void ShowPageBar(bool show) override { pageBarShown = show; }
    void BeginPreview(QWidget*) override { }
    void EndPreview(QWidget*) override { }
    bool PickColor(COLORREF& colour, QWidget* parent) override
    {
        ++colourPicks;
        return pickColor ? pickColor(colour, parent) : RunColorCommand(colour, parent);
    }
    bool EditFrameProperties(FrameProperties& values, bool enableRound, QWidget* parent) override
    {
        ++frameDialogs;
        return editFrame ? editFrame(values, enableRound, parent) : false;
    }
    bool RunPrintDialog(QPrinter& printer, QWidget* parent) override
    {
        ++printDialogs;
        return printDialog ? printDialog(printer, parent) : false;
    }

    bool RunPrintSetupDialog(QPrinter& printer, QWidget* parent) override
    {
        ++printSetupDialogs;
        return printSetup ? printSetup(printer, parent) : false;
    }

    QComboBox combo;
    bool pageBarShown = true;
    std::function<bool(COLORREF&, QWidget*)> pickColor;
    std::function<bool(FrameProperties&, bool, QWidget*)> editFrame;
    std::function<bool(QPrinter&, QWidget*)> printDialog;
    std::function<bool(QPrinter&, QWidget*)> printSetup;
    int colourPicks = 0;
    int frameDialogs = 0;
    int printDialogs = 0;
    int printSetupDialogs = 0;
};
