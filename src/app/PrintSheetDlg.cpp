#include "app/PrintSheetDlg.h"

#include "doc/SleevixDoc.h"
#include "sheet/Merge.h"
#include "sheet/SheetDocuments.h"
#include "view/PrintSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

// The page as it will print, scaled to the widget: white paper on grey, the
// labels drawn by the sheet drawing code at the preview's resolution. A page
// holds up to thousands of labels, so it is drawn on a thread of its own into
// an image, which is shown when it is complete; until then the widget shows
// the one before. A newer request stops the drawing of an older one.
class CSheetPreview : public QWidget {
public:
    explicit CSheetPreview(CPrintSheetDlg* dlg) : QWidget(dlg), m_dlg(dlg)
    {
        setMinimumSize(260, 340);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_thread = std::thread([this] { Run(); });
    }
    ~CSheetPreview() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // The layout or the page shown changed.
    void Refresh()
    {
        Request(true);
        update();
    }
    // Whether what the widget shows is the page as it is now.
    bool Ready() const
    {
        const std::lock_guard lock(m_mutex);
        return m_shownGeneration == m_generation;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        Request(false);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const Geometry g = Fit();
        if (g.dpi != m_requested.dpi || g.paper != m_requested.paper)
            Request(false);
        p.fillRect(QRect(g.origin + QPoint(3, 3), g.paper), palette().color(QPalette::Shadow));
        p.fillRect(QRect(g.origin, g.paper), Qt::white);
        QImage shown;
        {
            const std::lock_guard lock(m_mutex);
            shown = m_shown;
        }
        if (shown.isNull())
            return;
        if (shown.size() == g.paper) {
            p.drawImage(g.origin, shown);
        } else { // the window was resized: the old image until the new one is ready
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRect(g.origin, g.paper), shown);
        }
    }

private:
    struct Geometry {
        int dpi = 0;
        QSize paper;
        QPoint origin;
    };
    struct Job {
        std::uint64_t generation = 0;
        int dpi = 0;
        QSize paper;
        bool hasPage = false;
        sheet::SheetPage page;
        std::vector<std::shared_ptr<const CLabelData>> docs; // by item
    };

    Geometry Fit() const
    {
        const sheet::PageSizeMm page = m_dlg->Paper().Size();
        const int margin = 8;
        const double fit = std::min((width() - 2.0 * margin) / page.width, (height() - 2.0 * margin) / page.height);
        Geometry g;
        // Whole dots per inch, so the paper and the labels use one scale.
        g.dpi = std::max(1, int(std::floor(fit * 25.4)));
        g.paper = QSize(int(page.width / 25.4 * g.dpi), int(page.height / 25.4 * g.dpi));
        g.origin = QPoint((width() - g.paper.width()) / 2, (height() - g.paper.height()) / 2);
        return g;
    }

    void Request(bool contentChanged)
    {
        const Geometry g = Fit();
        if (!contentChanged && g.dpi == m_requested.dpi && g.paper == m_requested.paper)
            return;
        m_requested = g;
        Job job;
        job.dpi = g.dpi;
        job.paper = g.paper;
        const sheet::SheetLayout& layout = m_dlg->Layout();
        const int index = m_dlg->CurrentPage();
        if (index >= 0 && index < int(layout.pages.size())) {
            job.hasPage = true;
            job.page = layout.pages[std::size_t(index)];
            for (const CPrintSheetDlg::Entry& e : m_dlg->Entries())
                job.docs.push_back(e.doc);
        }
        {
            const std::lock_guard lock(m_mutex);
            job.generation = ++m_generation;
            m_job = std::move(job);
            m_hasJob = true;
        }
        m_wake.notify_all();
    }

    bool Superseded(std::uint64_t generation) const
    {
        const std::lock_guard lock(m_mutex);
        return m_stop || m_generation != generation;
    }

    void Run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || m_hasJob; });
                if (m_stop)
                    return;
                job = std::move(m_job);
                m_hasJob = false;
            }
            QImage image;
            if (Draw(job, image)) {
                {
                    const std::lock_guard lock(m_mutex);
                    if (m_generation != job.generation)
                        continue;
                    m_shown = image;
                    m_shownGeneration = job.generation;
                }
                QMetaObject::invokeMethod(
                    this, [this] { update(); }, Qt::QueuedConnection);
            }
        }
    }

    // False when a newer request came first.
    bool Draw(const Job& job, QImage& image) const
    {
        if (job.paper.isEmpty())
            return !Superseded(job.generation);
        image = QImage(job.paper, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        if (!job.hasPage)
            return !Superseded(job.generation);
        QPainter p(&image);
        const auto docFor = [&job](int item) -> const CLabelData& { return *job.docs[std::size_t(item)]; };
        // In pieces, so that a newer request need not wait for a page of thousands.
        constexpr std::size_t kPiece = 256;
        const std::vector<sheet::PlacedLabel>& labels = job.page.labels;
        for (std::size_t start = 0; start < labels.size() || start == 0; start += kPiece) {
            if (Superseded(job.generation))
                return false;
            sheet::SheetPage piece;
            const std::size_t end = std::min(labels.size(), start + kPiece);
            piece.labels.assign(labels.begin() + qsizetype(start), labels.begin() + qsizetype(end));
            if (end == labels.size())
                piece.cropMarks = job.page.cropMarks;
            sheet::DrawSheetPage(p, job.dpi, job.dpi, piece, docFor);
        }
        return !Superseded(job.generation);
    }

    CPrintSheetDlg* m_dlg;
    Geometry m_requested; // UI thread only

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::uint64_t m_generation = 0;
    bool m_hasJob = false;
    Job m_job;
    QImage m_shown;
    std::uint64_t m_shownGeneration = 0;
    std::thread m_thread;
};

CPrintSheetDlg::CPrintSheetDlg(const CSleevixDoc& current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Print Sheet"));
    setObjectName(QStringLiteral("PrintSheetDlg"));

    m_entries.push_back({std::make_shared<const CLabelData>(current.Data()), current.GetTitle(), 1});

    // Labels.
    m_list = new QListWidget(this);
    m_copies = new QSpinBox(this);
    m_copies->setRange(0, sheet::kMaxCopies);
    m_add = new QPushButton(QStringLiteral("Add..."), this);
    m_addTable = new QPushButton(QStringLiteral("Add from table..."), this);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_up = new QPushButton(QStringLiteral("Move Up"), this);
    m_down = new QPushButton(QStringLiteral("Move Down"), this);
    auto* labelButtons = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_addTable), static_cast<QWidget*>(m_remove),
                       static_cast<QWidget*>(m_up), static_cast<QWidget*>(m_down)})
        labelButtons->addWidget(w);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(QStringLiteral("Copies:"), this));
    copiesRow->addWidget(m_copies);
    labelButtons->addLayout(copiesRow);
    labelButtons->addStretch();
    auto* labelsBox = new QGroupBox(QStringLiteral("Labels"), this);
    auto* labelsLayout = new QHBoxLayout(labelsBox);
    labelsLayout->addWidget(m_list, 1);
    labelsLayout->addLayout(labelButtons);

    // Page.
    m_paper = new QComboBox(this);
    m_paper->addItem(QStringLiteral("A4 (210 x 297 mm)"));
    m_paper->addItem(QStringLiteral("Letter (8.5 x 11 in)"));
    m_landscape = new QCheckBox(QStringLiteral("Landscape"), this);
    m_margin = new QDoubleSpinBox(this);
    m_gap = new QDoubleSpinBox(this);
    for (QDoubleSpinBox* box : {m_margin, m_gap}) {
        box->setRange(0, 100);
        box->setDecimals(1);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" mm"));
    }
    const sheet::LayoutOptions defaults;
    m_margin->setValue(defaults.marginMm);
    m_gap->setValue(defaults.gapMm);
    m_marks = new QCheckBox(QStringLiteral("Crop marks"), this);
    m_rotate = new QCheckBox(QStringLiteral("Turn labels when more fit"), this);
    auto* pageBox = new QGroupBox(QStringLiteral("Page"), this);
    auto* pageForm = new QFormLayout(pageBox);
    pageForm->addRow(QStringLiteral("Size:"), m_paper);
    pageForm->addRow(QString(), m_landscape);
    pageForm->addRow(QStringLiteral("Margin:"), m_margin);
    pageForm->addRow(QStringLiteral("Gap:"), m_gap);
    pageForm->addRow(QString(), m_marks);
    pageForm->addRow(QString(), m_rotate);

    // Preview.
    m_preview = new CSheetPreview(this);
    m_prevPage = new QToolButton(this);
    m_prevPage->setArrowType(Qt::LeftArrow);
    m_nextPage = new QToolButton(this);
    m_nextPage->setArrowType(Qt::RightArrow);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    auto* pager = new QHBoxLayout;
    pager->addWidget(m_prevPage);
    pager->addWidget(m_pageLabel, 1);
    pager->addWidget(m_nextPage);
    m_marksNote = new QLabel(this);
    m_marksNote->setWordWrap(true);
    m_marksNote->hide();
    auto* previewLayout = new QVBoxLayout;
    previewLayout->addWidget(m_preview, 1);
    previewLayout->addLayout(pager);
    previewLayout->addWidget(m_marksNote);

    // Buttons.
    m_print = new QPushButton(QStringLiteral("Print..."), this);
    m_export = new QPushButton(QStringLiteral("Export PDF..."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    buttons->addButton(m_export, QDialogButtonBox::ActionRole);

    auto* left = new QVBoxLayout;
    left->addWidget(labelsBox, 1);
    left->addWidget(pageBox);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(previewLayout, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(buttons);

    m_chooseDocuments = [this] {
        return QFileDialog::getOpenFileNames(this, QStringLiteral("Add Labels"), QString(),
                                             QStringLiteral("Sleevix Labels (*.slx);;All Files (*)"));
    };
    m_chooseTable = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Add from Table"), QString(),
                                            QStringLiteral("Tables (*.csv *.tsv *.txt);;All Files (*)"));
    };
    m_chooseTemplate = [this](const QStringList& items, int selected) {
        bool ok = false;
        const QString item =
            QInputDialog::getItem(this, QStringLiteral("Add from Table"), QStringLiteral("Label the rows start from:"),
                                  items, selected, false, &ok);
        return ok ? int(items.indexOf(item)) : -1;
    };
    m_choosePdf = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export PDF"), QStringLiteral("sheet.pdf"),
                                            QStringLiteral("PDF Files (*.pdf)"));
    };
    m_showError = [this](const QString& message) { QMessageBox::warning(this, QStringLiteral("Sleevix"), message); };

    connect(m_add, &QPushButton::clicked, this, &CPrintSheetDlg::OnAdd);
    connect(m_addTable, &QPushButton::clicked, this, &CPrintSheetDlg::OnAddFromTable);
    connect(m_remove, &QPushButton::clicked, this, &CPrintSheetDlg::OnRemove);
    connect(m_up, &QPushButton::clicked, this, &CPrintSheetDlg::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &CPrintSheetDlg::OnMoveDown);
    connect(m_print, &QPushButton::clicked, this, &CPrintSheetDlg::OnPrint);
    connect(m_export, &QPushButton::clicked, this, [this] { OnExportPdf(); });
    connect(m_prevPage, &QToolButton::clicked, this, &CPrintSheetDlg::OnPreviousPage);
    connect(m_nextPage, &QToolButton::clicked, this, &CPrintSheetDlg::OnNextPage);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(m_entries.size())) {
            const QSignalBlocker block(m_copies);
            m_copies->setValue(m_entries[std::size_t(row)].copies);
        }
        UpdateButtons();
    });
    connect(m_copies, &QSpinBox::valueChanged, this, &CPrintSheetDlg::SetCopies);
    connect(m_paper, &QComboBox::currentIndexChanged, this, &CPrintSheetDlg::Relayout);
    connect(m_landscape, &QCheckBox::toggled, this, &CPrintSheetDlg::Relayout);
    connect(m_margin, &QDoubleSpinBox::valueChanged, this, &CPrintSheetDlg::Relayout);
    connect(m_gap, &QDoubleSpinBox::valueChanged, this, &CPrintSheetDlg::Relayout);
    connect(m_marks, &QCheckBox::toggled, this, &CPrintSheetDlg::Relayout);
    connect(m_rotate, &QCheckBox::toggled, this, &CPrintSheetDlg::Relayout);

    RefreshList(0);
    resize(820, 560);
}

CPrintSheetDlg::~CPrintSheetDlg() = default;

QWidget* CPrintSheetDlg::Preview() const
{
    return m_preview;
}

bool CPrintSheetDlg::PreviewReady() const
{
    return m_preview->Ready();
}

sheet::PaperChoice CPrintSheetDlg::Paper() const
{
    return {m_paper->currentIndex() == 1 ? sheet::Paper::Letter : sheet::Paper::A4, m_landscape->isChecked()};
}

sheet::LayoutOptions CPrintSheetDlg::Options() const
{
    sheet::LayoutOptions o;
    o.marginMm = m_margin->value();
    o.gapMm = m_gap->value();
    o.cropMarks = m_marks->isChecked();
    o.allowRotation = m_rotate->isChecked();
    return o;
}

CPrintSheetDlg::Sheet CPrintSheetDlg::Saved() const
{
    return {m_entries, m_paper->currentIndex(), m_landscape->isChecked(), Options(), m_list->currentRow()};
}

void CPrintSheetDlg::Restore(const Sheet& saved)
{
    m_entries = saved.entries;
    {
        // One layout for the whole sheet, not one per option.
        const QSignalBlocker blocks[] = {QSignalBlocker(m_paper),  QSignalBlocker(m_landscape),
                                         QSignalBlocker(m_margin), QSignalBlocker(m_gap),
                                         QSignalBlocker(m_marks),  QSignalBlocker(m_rotate)};
        m_paper->setCurrentIndex(saved.paper);
        m_landscape->setChecked(saved.landscape);
        m_margin->setValue(saved.options.marginMm);
        m_gap->setValue(saved.options.gapMm);
        m_marks->setChecked(saved.options.cropMarks);
        m_rotate->setChecked(saved.options.allowRotation);
    }
    RefreshList(saved.selected);
}

QString CPrintSheetDlg::ListText(const Entry& e) const
{
    return QStringLiteral("%1  x %2").arg(e.title).arg(e.copies);
}

int CPrintSheetDlg::SelectedRow() const
{
    return m_list->currentRow();
}

void CPrintSheetDlg::SelectRow(int row)
{
    m_list->setCurrentRow(row);
}

void CPrintSheetDlg::RefreshList(int select)
{
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
        for (const Entry& e : m_entries)
            m_list->addItem(ListText(e));
    }
    if (!m_entries.empty())
        m_list->setCurrentRow(std::clamp(select, 0, int(m_entries.size()) - 1));
    if (const int row = m_list->currentRow(); row >= 0) {
        const QSignalBlocker block(m_copies);
        m_copies->setValue(m_entries[std::size_t(row)].copies);
    }
    UpdateButtons();
    Relayout();
}

void CPrintSheetDlg::UpdateButtons()
{
    const int row = m_list->currentRow();
    const bool any = row >= 0 && row < int(m_entries.size());
    m_remove->setEnabled(any);
    m_copies->setEnabled(any);
    m_up->setEnabled(any && row > 0);
    m_down->setEnabled(any && row + 1 < int(m_entries.size()));
}

void CPrintSheetDlg::Relayout()
{
    std::vector<sheet::LayoutItem> items;
    for (const Entry& e : m_entries)
        items.push_back(
            {e.doc->m_nLabelWidth / 10.0, e.doc->m_nLabelHeight / 10.0, e.copies, sheet::LabelOutsetMm(*e.doc)});
    m_layout = sheet::LayoutSheet(items, Paper().Size(), Options());
    const int pages = int(m_layout.pages.size());
    m_page = std::clamp(m_page, 0, std::max(0, pages - 1));
    if (pages == 0) {
        const char* reason = nullptr;
        m_pageLabel->setText(sheet::CheckLayoutOptions(Paper().Size(), Options(), &reason)
                                 ? QStringLiteral("No labels")
                                 : QString::fromLatin1(reason));
    } else {
        QString text = QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(pages);
        if (!m_layout.oversizeItems.empty())
            text += QStringLiteral(" (labels larger than the printable area have a page of their own)");
        m_pageLabel->setText(text);
    }
    m_marksNote->setText(m_layout.cropMarksLeftOut > 0 ? sheet::CropMarksLeftOutNote(m_layout.cropMarksLeftOut) + '.'
                                                       : QString());
    m_marksNote->setVisible(m_layout.cropMarksLeftOut > 0);
    m_prevPage->setEnabled(m_page > 0);
    m_nextPage->setEnabled(m_page + 1 < pages);
    m_print->setEnabled(pages > 0);
    m_export->setEnabled(pages > 0);
    m_preview->Refresh();
}

void CPrintSheetDlg::SetCopies(int copies)
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(m_entries.size()))
        return;
    m_entries[std::size_t(row)].copies = std::clamp(copies, 0, sheet::kMaxCopies);
    m_list->item(row)->setText(ListText(m_entries[std::size_t(row)]));
    Relayout();
}

bool CPrintSheetDlg::AddFile(const QString& path)
{
    auto doc = std::make_shared<CLabelData>();
    QString error;
    if (!sheet::LoadLabelDocument(path, *doc, &error)) {
        m_showError(error);
        return false;
    }
    m_entries.push_back({doc, QFileInfo(path).fileName(), 1});
    return true;
}

void CPrintSheetDlg::OnAdd()
{
    const QStringList paths = m_chooseDocuments();
    if (paths.isEmpty())
        return;
    for (const QString& path : paths)
        if (!AddFile(path))
            break;
    RefreshList(int(m_entries.size()) - 1);
}

void CPrintSheetDlg::OnAddFromTable()
{
    int row = std::max(0, m_list->currentRow());
    if (m_entries.empty())
        return;
    // Every row starts from one label; with more than one label in the list, the user says which.
    std::set<const CLabelData*> labels;
    QStringList items;
    for (const Entry& e : m_entries) {
        labels.insert(e.doc.get());
        items << QStringLiteral("%1. %2").arg(items.size() + 1).arg(e.title);
    }
    if (labels.size() > 1) {
        row = m_chooseTemplate(items, row);
        if (row < 0 || row >= int(m_entries.size()))
            return;
    }
    const QString table = m_chooseTable();
    if (table.isEmpty())
        return;
    const Entry templ = m_entries[std::size_t(row)];
    std::vector<CLabelData> docs;
    QString error;
    QStringList notes;
    if (!sheet::MergeLoadDocuments(table, *templ.doc, docs, &error, &notes)) {
        m_showError(error);
        return;
    }
    if (!notes.isEmpty())
        m_showError(notes.join(QLatin1Char('\n')));
    const QString base = QFileInfo(table).fileName();
    for (std::size_t i = 0; i < docs.size(); ++i)
        m_entries.push_back({std::make_shared<const CLabelData>(std::move(docs[i])),
                             QStringLiteral("%1 row %2").arg(base).arg(i + 1), 1});
    RefreshList(int(m_entries.size()) - 1);
}

void CPrintSheetDlg::OnRemove()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= int(m_entries.size()))
        return;
    m_entries.erase(m_entries.begin() + row);
    RefreshList(row);
}

void CPrintSheetDlg::OnMoveUp()
{
    const int row = m_list->currentRow();
    if (row <= 0 || row >= int(m_entries.size()))
        return;
    std::swap(m_entries[std::size_t(row)], m_entries[std::size_t(row - 1)]);
    RefreshList(row - 1);
}

void CPrintSheetDlg::OnMoveDown()
{
    const int row = m_list->currentRow();
    if (row < 0 || row + 1 >= int(m_entries.size()))
        return;
    std::swap(m_entries[std::size_t(row)], m_entries[std::size_t(row + 1)]);
    RefreshList(row + 1);
}

void CPrintSheetDlg::OnPreviousPage()
{
    if (m_page > 0) {
        --m_page;
        Relayout();
    }
}

void CPrintSheetDlg::OnNextPage()
{
    if (m_page + 1 < int(m_layout.pages.size())) {
        ++m_page;
        Relayout();
    }
}

void CPrintSheetDlg::OnPrint()
{
    if (m_layout.pages.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Label sheet"));
    printer.setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!sheet::PrintSheet(
            m_layout, Paper(), [this](int item) -> const CLabelData& { return DocFor(item); }, printer, &error))
        m_showError(error);
}

bool CPrintSheetDlg::OnExportPdf()
{
    if (m_layout.pages.empty())
        return false;
    QString path = m_choosePdf();
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(".pdf");
    QString error;
    if (!sheet::WriteSheetPdf(
            m_layout, Paper(), [this](int item) -> const CLabelData& { return DocFor(item); }, path, &error)) {
        m_showError(error);
        return false;
    }
    return true;
}
