#include "helper_pages.h"

#include "forms/DataExchange.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>

bool ChooseItem(QComboBox* combo, int index)
{
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F4);
    QAbstractItemView* view = combo->view();
    if (!view || !view->isVisible())
        return false;
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    return !view->isVisible();
}

bool ChooseText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    return index >= 0 && ChooseItem(combo, index);
}

MessageCapture::MessageCapture()
{
    ddx::SetMessageHook([this](QWidget*, const QString& text) { messages << text; });
}

MessageCapture::~MessageCapture()
{
    ddx::SetMessageHook({});
}

void OnNextModal(std::function<void(QWidget* modal)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal)
            act(modal);
    });
    QTimer::singleShot(10000, [] {
        while (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dlg->reject();
    });
}
