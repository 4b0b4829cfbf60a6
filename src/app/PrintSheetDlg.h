#pragma once
// File > "Print Sheet...": several labels (the current one first), each with a
// number of copies, laid out on pages and previewed by the same drawing code
// that prints and exports them.
#include "sheet/SheetLayout.h"
#include "sheet/SheetRender.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CSleevixDoc;
struct CLabelData;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class CSheetPreview;

class CPrintSheetDlg : public QDialog {
    Q_OBJECT
public:
    // current is copied: the sheet shows it as it is now.
    explicit CPrintSheetDlg(const CSleevixDoc& current, QWidget* parent = nullptr);
    ~CPrintSheetDlg() override;

    struct Entry {
        std::shared_ptr<const CLabelData> doc;
        QString title;
        int copies = 1;
    };
    const std::vector<Entry>& Entries() const { return m_entries; }
    // What the dialog holds, so that the window can show it again next time.
    struct Sheet {
        std::vector<Entry> entries;
        int paper = 0;
        bool landscape = false;
        sheet::LayoutOptions options;
        int selected = 0;
    };
    Sheet Saved() const;
    void Restore(const Sheet& saved);
    const sheet::SheetLayout& Layout() const { return m_layout; }
    sheet::PaperChoice Paper() const;
    sheet::LayoutOptions Options() const;
    int CurrentPage() const { return m_page; }

    // The choosers the buttons use; tests replace them.
    std::function<QStringList()> m_chooseDocuments;
    std::function<QString()> m_chooseTable;
    // Asks which entry a table's rows start from: an index into items, or -1 for Cancel.
    std::function<int(const QStringList& items, int current)> m_chooseTemplate;
    std::function<QString()> m_choosePdf;
    // Reports an error to the user; tests replace it.
    std::function<void(const QString&)> m_showError;

    // Button handlers.
    void OnAdd();
    void OnAddFromTable();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnPrint();
    bool OnExportPdf();
    void OnPreviousPage();
    void OnNextPage();

    // Adds a document read from path (false and an error shown when it can't be read).
    bool AddFile(const QString& path);
    // Sets the copies of the selected label.
    void SetCopies(int copies);
    void SelectRow(int row);
    int SelectedRow() const;

    // Widgets, for tests.
    QListWidget* List() const { return m_list; }
    QSpinBox* CopiesBox() const { return m_copies; }
    QComboBox* PaperBox() const { return m_paper; }
    QCheckBox* LandscapeBox() const { return m_landscape; }
    QDoubleSpinBox* MarginBox() const { return m_margin; }
    QDoubleSpinBox* GapBox() const { return m_gap; }
    QCheckBox* MarksBox() const { return m_marks; }
    QWidget* Preview() const;
    // Whether the preview shows the current page as it is now: it is drawn
    // apart from the window and shown when complete.
    bool PreviewReady() const;
    QLabel* PageLabel() const { return m_pageLabel; }
    // Says when crop marks had no room; hidden otherwise.
    QLabel* MarksNote() const { return m_marksNote; }

private:
    void Relayout();
    void RefreshList(int select);
    void UpdateButtons();
    QString ListText(const Entry& e) const;
    const CLabelData& DocFor(int item) const { return *m_entries[std::size_t(item)].doc; }

    std::vector<Entry> m_entries;
    sheet::SheetLayout m_layout;
    int m_page = 0;

    QListWidget* m_list = nullptr;
    QSpinBox* m_copies = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_addTable = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QComboBox* m_paper = nullptr;
    QCheckBox* m_landscape = nullptr;
    QDoubleSpinBox* m_margin = nullptr;
    QDoubleSpinBox* m_gap = nullptr;
    QCheckBox* m_marks = nullptr;
    QCheckBox* m_rotate = nullptr;
    CSheetPreview* m_preview = nullptr;
    QToolButton* m_prevPage = nullptr;
    QToolButton* m_nextPage = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_marksNote = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
};
