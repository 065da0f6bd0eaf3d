#pragma once
#include <QDialog>
#include <memory>

class CompetitionSettingsView;
class MatchStore;
class QSettings;

// The separate, dark "赛事管理" window around the competition settings. The shell makes it
// once and keeps it: closing only hides it, so the search text and the list stay as they
// were for the next opening. Return activates "完成", which closes it.
class CompetitionSettingsWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 600;
    static constexpr int kMinimumWidth = 460;
    // The content needs 500; the window alone would allow 480.
    static constexpr int kMinimumHeight = 500;

    // `settings` are the store's own (the default competition is read there); empty takes
    // the program's settings.
    explicit CompetitionSettingsWindow(MatchStore& store, std::shared_ptr<QSettings> settings = {},
                                       QWidget* parent = nullptr);

    CompetitionSettingsView* view() const { return m_view; }

    // Shows the window in front and gives it the keyboard; the first time it is centred on
    // the screen.
    void showAndRaise();

private:
    CompetitionSettingsView* m_view;
    bool m_placed = false;
};
