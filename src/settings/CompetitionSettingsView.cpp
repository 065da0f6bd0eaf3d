#include "CompetitionSettingsView.h"

#include "CompetitionSelectButton.h"
#include "CompetitionSettingsRow.h"
#include "CompetitionSettingsSection.h"
#include "SymbolButton.h"
#include "VisibilityCheckBox.h"
#include "feed/MatchStore.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"
#include "net/SettingsFile.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <algorithm>
#include <cmath>

using Fonts::Design;
using Fonts::Weight;

namespace {

const QString kDefaultKey = QStringLiteral("defaultCompetitionID");
const QString kFallbackDefault = QStringLiteral("eng.1");

// A rounded rectangle behind its children.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(const QColor& fill, double radius) : m_fill(fill), m_radius(radius)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Paint::roundedRect(QRectF(rect()), m_radius), m_fill);
    }

private:
    QColor m_fill;
    double m_radius;
};

} // namespace

QString CompetitionSettingsView::titleText()
{
    return QStringLiteral("赛事管理");
}

CompetitionSettingsView::CompetitionSettingsView(MatchStore& store, std::shared_ptr<QSettings> settings,
                                                 QWidget* parent)
    : QWidget(parent), m_store(store), m_settings(settings ? std::move(settings) : SettingsFile::open())
{
    setObjectName(QStringLiteral("competitionSettings"));
    setMinimumSize(460, 500);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 12);
    column->setSpacing(0);

    // Header.
    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(18, 0, 18, 12);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(new TextLabel(titleText(), Fonts::ui(20, Weight::bold), Theme::textPrimary()));
    auto* hint =
        new TextLabel(QStringLiteral("点击赛事名称切换；勾选控制是否显示；点击星标设为启动时的默认赛事。"),
                      Fonts::ui(11), Theme::textSecondary());
    hint->setWordWrap(true);
    headerLayout->addWidget(hint);
    column->addWidget(header);

    // Search bar.
    auto* searchOuter = new QWidget;
    auto* outerLayout = new QVBoxLayout(searchOuter);
    outerLayout->setContentsMargins(18, 0, 18, 10);
    auto* searchBar = new RoundedPanel(Paint::white(0.065), 8);
    searchBar->setObjectName(QStringLiteral("searchBar"));
    auto* searchLayout = new QHBoxLayout(searchBar);
    searchLayout->setContentsMargins(10, 7, 10, 7);
    searchLayout->setSpacing(7);
    auto* glass =
        new SymbolButton(QStringLiteral("magnifyingglass"), 11, Theme::textTertiary(), QSize(14, 14));
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    glass->setCursor(Qt::ArrowCursor);
    searchLayout->addWidget(glass, 0, Qt::AlignVCenter);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setFrame(false);
    m_search->setFont(Fonts::ui(12));
    m_search->setPlaceholderText(QStringLiteral("搜索赛事名称或 ESPN ID"));
    {
        QPalette p = m_search->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, Theme::textPrimary());
        p.setColor(QPalette::PlaceholderText, Theme::textTertiary());
        m_search->setPalette(p);
    }
    m_search->setAttribute(Qt::WA_TranslucentBackground);
    searchLayout->addWidget(m_search, 1);
    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), 11, Theme::textTertiary(), QSize(14, 14));
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setVisible(false);
    searchLayout->addWidget(m_clear, 0, Qt::AlignVCenter);
    outerLayout->addWidget(searchBar);
    column->addWidget(searchOuter);

    // The list: two sections, or the no-match line.
    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("competitionList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    // A slim bar without arrows, as overlay scroll bars look.
    m_list->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px 2px 1px; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 50); border-radius: 3px; min-height: "
        "28px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto* listContent = new QWidget;
    m_listLayout = new QVBoxLayout(listContent);
    m_listLayout->setContentsMargins(14, 0, 14, 8);
    m_listLayout->setSpacing(14);
    m_tournaments = new CompetitionSettingsSection(QStringLiteral("国际大赛"));
    m_tournaments->setObjectName(QStringLiteral("section:tournament"));
    m_clubs = new CompetitionSettingsSection(QStringLiteral("俱乐部赛事"));
    m_clubs->setObjectName(QStringLiteral("section:club"));
    m_noMatch = new TextLabel(QStringLiteral("没有匹配的赛事"), Fonts::ui(12), Theme::textSecondary());
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    m_noMatch->setContentsMargins(8, 20, 8, 20);
    m_listLayout->addWidget(m_tournaments);
    m_listLayout->addWidget(m_clubs);
    m_listLayout->addWidget(m_noMatch);
    m_listLayout->addStretch(1);
    m_list->setWidget(listContent);
    listContent->setAutoFillBackground(false);
    column->addWidget(m_list, 1);

    // Footer.
    auto* footer = new QWidget;
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(18, 10, 18, 0);
    footerLayout->setSpacing(10);
    m_count = new TextLabel(QString(), Fonts::ui(10), Theme::textSecondary());
    m_count->setObjectName(QStringLiteral("count"));
    footerLayout->addWidget(m_count, 0, Qt::AlignVCenter);
    footerLayout->addStretch(1);
    m_showAll = new QPushButton(QStringLiteral("全部显示"));
    m_showAll->setAutoDefault(false);
    m_done = new QPushButton(QStringLiteral("完成"));
    m_done->setDefault(true);
    for (QPushButton* button : {m_showAll, m_done})
        button->setFont(Fonts::ui(13));
    footerLayout->addWidget(m_showAll);
    footerLayout->addWidget(m_done);
    column->addWidget(footer);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        applyFilter();
    });
    connect(m_clear, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    connect(m_showAll, &QPushButton::clicked, this, [this] {
        m_store.showAllCompetitions();
        refresh();
    });
    connect(m_done, &QPushButton::clicked, this, &CompetitionSettingsView::closeWindow);

    // Store changes arrive in bursts (a hide also moves the selection and the default); the
    // view catches up once they are all done.
    for (auto signal :
         {&MatchStore::nowChanged, &MatchStore::hiddenCompetitionIDsChanged, &MatchStore::selectedIDChanged})
        connect(&m_store, signal, this, &CompetitionSettingsView::scheduleRefresh);
    refresh();
}

QList<Competition> CompetitionSettingsView::filtered(const QList<Competition>& competitions,
                                                     const QString& searchText)
{
    const QString query = searchText.trimmed();
    if (query.isEmpty())
        return competitions;
    QList<Competition> kept;
    for (const Competition& competition : competitions) {
        if (competition.name.contains(query, Qt::CaseInsensitive) ||
            competition.fullName.contains(query, Qt::CaseInsensitive) ||
            competition.id.contains(query, Qt::CaseInsensitive))
            kept << competition;
    }
    return kept;
}

QString CompetitionSettingsView::defaultCompetitionID() const
{
    // Read as the store reads it: only a stored text counts.
    const QVariant value = m_settings->value(kDefaultKey);
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return kFallbackDefault;
}

QString CompetitionSettingsView::countText() const
{
    return m_count->text();
}

QStringList CompetitionSettingsView::shownIDs() const
{
    QStringList ids;
    for (const Competition& competition : m_all) {
        CompetitionSettingsRow* row = m_rows.value(competition.id);
        if (row && row->isVisibleTo(m_list->widget()))
            ids << competition.id;
    }
    return ids;
}

void CompetitionSettingsView::buildRows(int year)
{
    m_year = year;
    m_all = Catalog::active(year);
    // Rows of competitions still active are kept (with their state); the order is laid anew.
    QHash<QString, CompetitionSettingsRow*> rows;
    for (CompetitionSettingsSection* section : {m_tournaments, m_clubs}) {
        while (section->rows()->count() > 0)
            delete section->rows()->takeAt(0); // the item only; the row stays
    }
    for (const Competition& competition : std::as_const(m_all)) {
        CompetitionSettingsRow* row = m_rows.take(competition.id);
        if (!row) {
            row = new CompetitionSettingsRow(competition);
            connect(row, &CompetitionSettingsRow::selectRequested, this,
                    [this, competition] { select(competition); });
            connect(row, &CompetitionSettingsRow::defaultRequested, this,
                    [this, competition] { makeDefault(competition); });
            connect(row, &CompetitionSettingsRow::visibilityRequested, this,
                    [this, competition](bool visible) {
                        m_store.setCompetitionVisible(competition, visible);
                        // A refused hide leaves the store as it was; the box shows the store again.
                        refresh();
                    });
        }
        CompetitionSettingsSection* section =
            competition.kind == Competition::Kind::tournament ? m_tournaments : m_clubs;
        section->rows()->addWidget(row);
        rows.insert(competition.id, row);
    }
    qDeleteAll(m_rows);
    m_rows = std::move(rows);
}

void CompetitionSettingsView::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &CompetitionSettingsView::refresh, Qt::QueuedConnection);
}

void CompetitionSettingsView::refresh()
{
    m_refreshQueued = false;
    const int year = LocalCalendar::date(m_store.now()).year();
    if (m_year != year)
        buildRows(year);

    const QSet<QString>& hidden = m_store.hiddenCompetitionIDs();
    const std::optional<QString> selected = m_store.selectedID();
    const QString defaultID = defaultCompetitionID();
    const auto visibleCount = std::count_if(m_all.begin(), m_all.end(),
                                            [&](const Competition& c) { return !hidden.contains(c.id); });
    for (const Competition& competition : std::as_const(m_all)) {
        CompetitionSettingsRow::Flags flags;
        flags.selected = selected && *selected == competition.id;
        flags.isDefault = defaultID == competition.id;
        flags.visible = !hidden.contains(competition.id);
        flags.checkEnabled = !(flags.visible && visibleCount < 2);
        m_rows.value(competition.id)->setFlags(flags);
    }
    const QString count = QStringLiteral("已显示 ") + QString::number(visibleCount) + QStringLiteral(" / ") +
                          QString::number(m_all.size()) + QStringLiteral(" 个赛事");
    if (m_count->text() != count)
        m_count->setText(count);
    m_showAll->setEnabled(!hidden.isEmpty());
    applyFilter();
}

void CompetitionSettingsView::applyFilter()
{
    const QList<Competition> kept = filtered(m_all, m_search->text());
    QSet<QString> keptIDs;
    bool tournaments = false;
    bool clubs = false;
    for (const Competition& competition : kept) {
        keptIDs.insert(competition.id);
        (competition.kind == Competition::Kind::tournament ? tournaments : clubs) = true;
    }
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const bool show = keptIDs.contains(it.key());
        if (it.value()->isVisibleTo(it.value()->parentWidget()) != show)
            it.value()->setVisible(show);
    }
    m_tournaments->setVisible(tournaments);
    m_clubs->setVisible(clubs);
    m_noMatch->setVisible(!tournaments && !clubs);
}

void CompetitionSettingsView::select(const Competition& competition)
{
    if (m_store.hiddenCompetitionIDs().contains(competition.id))
        m_store.setCompetitionVisible(competition, true);
    m_store.setSelectedID(competition.id);
    refresh();
    closeWindow();
}

void CompetitionSettingsView::makeDefault(const Competition& competition)
{
    if (m_store.hiddenCompetitionIDs().contains(competition.id))
        m_store.setCompetitionVisible(competition, true);
    m_store.setDefaultCompetition(competition);
    refresh();
}

void CompetitionSettingsView::closeWindow()
{
    QWidget* target = nullptr;
    if (window()->windowTitle() == titleText()) {
        target = window();
    } else {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == titleText() && widget->isVisible()) {
                target = widget;
                break;
            }
        }
    }
    if (target)
        target->close();
}

void CompetitionSettingsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.055f, 0.075f, 0.065f, 1.0f));
}
