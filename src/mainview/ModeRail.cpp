/*
 * Builds one chip per entry of the mode table, stacks the chips in a scrollable column and paints
 * each by hand. Selection travels one way: a click emits modeChosen, and the highlight moves only
 * when setSelectedMode() goes over the chips. The spinner row below them is separate and follows
 * setLoading() alone.
 */
#include "ModeRail.h"

#include "modes/ModeTable.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"
#include "ui/Paint.h"
#include "ui/QuietScrollArea.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double kRadius = 11;
constexpr double kSymbolSize = 10;
constexpr double kTitleSize = 9;
constexpr double kLabelSpacing = 2;
} // namespace

RailChip::RailChip(const QString& title, const QString& systemName, DetailMode mode, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_systemName(systemName), m_mode(mode)
{
    setObjectName(QStringLiteral("railChip:") + ModeTable::spec(mode).raw);
    setText(title);
    // The symbol and the selection are mirrored as dynamic properties, readable by name without
    // knowing this class; setSelected() keeps the second in step.
    setProperty("symbol", systemName);
    setProperty("selected", false);
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void RailChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setProperty("selected", selected);
    update();
}

void RailChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kWidth, kHeight);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? Theme::accent() : Paint::white(0.045));
    painter.drawPath(Paint::roundedRect(box, kRadius));
    if (!m_selected) {
        // The outline lies inside the edge so none of it is cut off.
        const QRectF inner = Paint::strokeInside(box, 1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Paint::white(0.045), 1));
        painter.drawPath(Paint::roundedRect(inner, kRadius - 0.5));
    }

    // Symbol over title, the pair centred in the chip.
    const QColor ink = m_selected ? Paint::black(0.82) : Theme::textSecondary();
    const QFont titleFont = Fonts::ui(kTitleSize, Fonts::Weight::semibold, Fonts::Design::standard, 0, this);
    const double symbolHeight = kSymbolSize * Symbols::kSizeFactor;
    const double titleHeight = Paint::lineHeight(titleFont);
    // The height left over is split evenly above and below. With a symbol height of 12 and a title
    // height of 11, top is (38 - 12 - 2 - 11) / 2 = 6.5.
    const double top = (kHeight - symbolHeight - kLabelSpacing - titleHeight) / 2;
    Symbols::paint(painter, QRectF(0, top, kWidth, symbolHeight), m_systemName, kSymbolSize, ink);
    painter.setFont(titleFont);
    painter.setPen(ink);
    const QRectF titleBox(0, top + symbolHeight + kLabelSpacing, kWidth, titleHeight);
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, Paint::elided(m_title, titleFont, kWidth));
}

ModeRail::ModeRail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("modeRail"));
    setFixedWidth(kWidth);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    for (const ModeSpec& spec : ModeTable::all()) {
        // A plain copy for the lambda to capture by value, so the connection does not depend on
        // the table entry.
        const DetailMode mode = spec.mode;
        auto* chip = new RailChip(spec.railTitle, spec.railSymbol, mode);
        chip->setSelected(mode == m_selected);
        connect(chip, &QAbstractButton::clicked, this, [this, mode] { emit modeChosen(mode); });
        layout->addWidget(chip, 0, Qt::AlignHCenter);
        m_chips.insert(mode, chip);
    }

    // The spinner: mini, drawn at 0.55 in a 13 by 13 box, 2 below the last chip.
    m_spinnerBox = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(m_spinnerBox);
    // The gap belongs to the box, so hiding the box takes the 2 pixels away together with the
    // spinner.
    spinnerLayout->setContentsMargins(0, 2, 0, 0);
    m_spinner = new Spinner(Spinner::ControlSize::mini);
    m_spinner->setObjectName(QStringLiteral("rail.spinner"));
    m_spinner->setScale(0.55);
    m_spinner->setFrame(QSize(13, 13));
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    layout->addWidget(m_spinnerBox, 0, Qt::AlignHCenter);
    // Matches m_loading, which starts false; a call of setLoading(false) would return early and
    // leave the box showing.
    m_spinnerBox->setVisible(false);
    layout->addStretch(1);

    auto* scroll = new QuietScrollArea(Qt::Vertical);
    scroll->setContent(column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll);
}

// Goes over all chips, which clears the old highlight without having to remember its chip;
// setSelected() ignores those that do not change. No signal is emitted, so calling this from a
// modeChosen handler does not loop.
void ModeRail::setSelectedMode(DetailMode mode)
{
    m_selected = mode;
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setSelected(it.key() == mode);
}

void ModeRail::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    m_spinnerBox->setVisible(loading);
}
