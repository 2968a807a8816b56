#pragma once
// The "电池信息" page: six cards in two columns, each showing one value of the
// latest reading.
#include <QWidget>

#include <array>
#include <string>

#include "widgets/observable.h"

namespace cellora {

inline constexpr int INFO_CARD_WIDTH = 260;
inline constexpr int INFO_CARD_HEIGHT = 90;
inline constexpr int INFO_CARD_PADDING = 12;
inline constexpr int INFO_CARD_RADIUS = 18;
inline constexpr const char* INFO_CARD_FACE = "#f7f9ff";
inline constexpr const char* INFO_CARD_TITLE_COLOR = "#6b6f80";
inline constexpr const char* INFO_CARD_VALUE_COLOR = "#22252f";

// One card: a fixed face drawn at its first size, the title and the value
// of its variable ("-" while that is empty).
class InfoCard : public QWidget {
public:
    InfoCard(const QString& title, const Observable<std::string>& value, QWidget* parent = nullptr);

    QString title() const { return title_; }
    // What the card shows right now.
    QString shown_value() const { return shown_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString shown_;
    Subscription subscription_;
};

// The card variables in the order of the card titles (row by row).
using InfoCardValues = std::array<Observable<std::string>, 6>;

class InfoPage : public QWidget {
public:
    InfoPage(const InfoCardValues& values, QWidget* parent = nullptr);

    InfoCard* card(std::size_t index) const { return cards_.at(index); }

private:
    std::array<InfoCard*, 6> cards_{};
};

} // namespace cellora
