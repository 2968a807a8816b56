#pragma once
// Keeps every message the toolkit logs while it lives (and passes each on),
// so that a test can tell that a paint went without a complaint.
#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace cellora::testing {

class QtWarnings {
public:
    QtWarnings() : previous_(qInstallMessageHandler(&QtWarnings::keep)) { current() = this; }
    ~QtWarnings() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }
    // The messages that name `word`, one a line.
    std::string naming(const std::string& word) const {
        std::string found;
        for (const std::string& message : messages_)
            if (message.find(word) != std::string::npos) found += message + "\n";
        return found;
    }

private:
    static QtWarnings*& current() {
        static QtWarnings* instance = nullptr;
        return instance;
    }
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (QtWarnings* self = current()) {
            self->messages_.push_back(text.toStdString());
            if (self->previous_) self->previous_(type, context, text);
        }
    }

    QtMessageHandler previous_;
    std::vector<std::string> messages_;
};

} // namespace cellora::testing
