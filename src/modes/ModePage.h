#pragma once
#include <QWidget>

class QVBoxLayout;

// A page of one mode. It follows its stores by itself: reads them again on every change they
// announce while it is on show, else once when it is shown next.
class ModePage : public QWidget {
    Q_OBJECT
public:
    // Reads the stores again.
    void refresh();

protected:
    explicit ModePage(QWidget* parent = nullptr);
    void showEvent(QShowEvent* event) override;
    // Shows what the stores hold now.
    virtual void readStore() = 0;

    // The page's own column: no margins, no spacing.
    QVBoxLayout* makeColumn();

    // Reads the stores again after each emission of the signal.
    template <class Sender, class Signal> void follow(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &ModePage::storeChanged);
    }

private:
    void storeChanged();

    bool m_stale = false;
};
