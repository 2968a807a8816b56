// Notices against a notification service of our own on a private session
// bus (the test runs under dbus-run-session): what the service receives,
// and the tray's balloon in its place when no service takes the notice.
#include "tray/desktop_notifier.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/app_id.h"
#include "tray/tray_image.h"

namespace cellora {
namespace {

// One Notify call as the fake daemon took it, field for field in the order of the call's
// arguments.
struct Received {
    QString app_name;
    uint replaces_id = 0;
    QString app_icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expire_timeout = 0;
};

// A notification daemon on its own connection to the bus. A silent one takes
// each call and never answers, like a daemon that hangs.
class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // It connects under its own connection name, not through the shared session connection, so it
    // is a separate bus peer from the notifier. registered_ is true only when both the object path
    // and the well-known service name were taken.
    explicit FakeNotifications(bool silent)
        : silent_(silent), bus_(QDBusConnection::connectToBus(
                               QDBusConnection::SessionBus, QStringLiteral("fake-notifications"))) {
        registered_ = bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportAllSlots) &&
                      bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // Releasing the name and dropping the connection lets a later test run with no service, or
    // register its own fake, on the same private bus.
    ~FakeNotifications() override {
        bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }
    bool registered() const { return registered_; }
    std::vector<Received> received;

public slots:
    // ExportAllSlots exports this slot as the D-Bus method of the same name. The reply is the
    // count received so far, so the first notice gets id 1. In silent mode setDelayedReply makes
    // Qt discard the returned value and send no reply, so the caller is left waiting.
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout) {
        received.push_back(
            {app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
        if (silent_) setDelayedReply(true);
        return static_cast<uint>(received.size());
    }

private:
    bool silent_;
    QDBusConnection bus_;
    bool registered_ = false;
};

// One call of the fallback, compared whole, image included, by the defaulted ==.
struct Balloon {
    QString title;
    QString message;
    QImage image;
    bool operator==(const Balloon&) const = default;
};

// The "image-data" hint as the service reads it back into a picture, with
// the layout it was sent in.
struct HintImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    bool alpha = false;
    int bits = 0;
    int channels = 0;
    QImage image;
};
// Unpacks width, height, stride, alpha flag, bits per sample, channels and then the bytes, in that
// order. The bytes become an image only when their count equals stride times height and there are
// four channels; otherwise image stays null and the picture comparison fails. copy() detaches the
// image from bytes, which go out of scope on return.
HintImage read_image_hint(const QVariant& hint) {
    HintImage out;
    const QDBusArgument argument = hint.value<QDBusArgument>();
    QByteArray bytes;
    argument.beginStructure();
    argument >> out.width >> out.height >> out.stride >> out.alpha >> out.bits >> out.channels >>
        bytes;
    argument.endStructure();
    if (bytes.size() == qsizetype(out.stride) * out.height && out.channels == 4)
        out.image = QImage(reinterpret_cast<const uchar*>(bytes.constData()), out.width, out.height,
                           out.stride, QImage::Format_RGBA8888)
                        .copy();
    return out;
}

class DesktopNotifierTest : public ::testing::Test {
protected:
    // Every test talks over the session bus, so without a connection nothing below would mean
    // anything.
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()); }

    // The fallback records each balloon the notifier would show instead of displaying it, so tests
    // can compare title, message and picture.
    DesktopNotifier::Fallback balloon() {
        return [this](const QString& title, const QString& message, const QImage& image) {
            balloons.push_back({title, message, image});
        };
    }
    std::vector<Balloon> balloons;
};

const QString TITLE = QStringLiteral("电源状态变化");
const QString TEXT = QStringLiteral("已切换为使用电池，当前电量 85.7%。");

TEST_F(DesktopNotifierTest, TheServiceGetsTheNoticeWithOurNameIconAndTimeNoBalloonShows) {
    FakeNotifications daemon(false);
    ASSERT_TRUE(daemon.registered());
    const QString logo = QFileInfo(QStringLiteral(CELLORA_ICON)).absoluteFilePath();
    const QString app_id = QString::fromUtf8(platform::APP_ID);
    // The logo where the file exists; the theme icon of the app id otherwise.
    const std::vector<std::pair<QString, QString>> icons = {
        {logo, QUrl::fromLocalFile(logo).toString()},
        {QStringLiteral("/no/such/icon.png"), app_id},
        {QString(), app_id}};
    // Each case builds a new notifier with only an icon path and waits until it reports nothing
    // pending. Comparing the daemon's count before and after shows that exactly one notice arrived
    // per case.
    for (const auto& [path, expected_icon] : icons) {
        DesktopNotifier notifier(balloon(), {path});
        const std::size_t before = daemon.received.size();
        notifier.notify(TITLE, TEXT);
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.pending() == 0; }, 10000));
        ASSERT_EQ(daemon.received.size(), before + 1) << path.toStdString();
        const Received& got = daemon.received.back();
        EXPECT_EQ(got.app_name, QStringLiteral("Cellora"));
        EXPECT_EQ(got.replaces_id, 0u);
        EXPECT_EQ(got.app_icon, expected_icon);
        EXPECT_EQ(got.summary, TITLE);
        EXPECT_EQ(got.body, TEXT);
        EXPECT_TRUE(got.actions.isEmpty());
        EXPECT_EQ(got.hints.value(QStringLiteral("desktop-entry")).toString(), app_id);
        EXPECT_EQ(got.hints.value(QStringLiteral("urgency")).toInt(), 1);
        EXPECT_EQ(got.expire_timeout, 10000);
        // When notify is given no picture, no image hint is sent.
        EXPECT_FALSE(got.hints.contains(QStringLiteral("image-data")));
    }
    EXPECT_TRUE(balloons.empty());
}

TEST_F(DesktopNotifierTest, TheNoticesPictureGoesAsImageDataOrWithTheBalloon) {
    const QImage picture = create_tray_image(9.0, false, "default");
    {
        FakeNotifications daemon(false);
        ASSERT_TRUE(daemon.registered());
        DesktopNotifier notifier(balloon());
        notifier.notify(TITLE, TEXT, picture);
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.pending() == 0; }, 10000));
        ASSERT_EQ(daemon.received.size(), 1u);
        const QVariantMap& hints = daemon.received[0].hints;
        ASSERT_TRUE(hints.contains(QStringLiteral("image-data")));
        const HintImage got = read_image_hint(hints.value(QStringLiteral("image-data")));
        EXPECT_EQ(got.width, TRAY_IMAGE_SIZE);
        EXPECT_EQ(got.height, TRAY_IMAGE_SIZE);
        // Rows are packed with no padding: four bytes per pixel times the width.
        EXPECT_EQ(got.stride, 4 * TRAY_IMAGE_SIZE);
        EXPECT_TRUE(got.alpha);
        EXPECT_EQ(got.bits, 8);
        EXPECT_EQ(got.channels, 4);
        // The hint carries straight RGBA bytes, so the source is compared after conversion to that
        // format.
        EXPECT_EQ(got.image, picture.convertToFormat(QImage::Format_RGBA8888));
        EXPECT_TRUE(balloons.empty());
    }
    // No service: the balloon gets the same picture.
    DesktopNotifier notifier(balloon());
    // The daemon's scope has ended and its name is gone from the bus, so this call has to fall
    // back to the balloon.
    notifier.notify(TITLE, TEXT, picture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.pending() == 0; }, 10000));
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].image, picture);
}

TEST_F(DesktopNotifierTest, WithoutAServiceTheBalloonShowsTheNotice) {
    DesktopNotifier notifier(balloon());
    notifier.notify(TITLE, TEXT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.pending() == 0; }, 10000));
    // The balloon gets a null image when notify had no picture.
    EXPECT_EQ(balloons, (std::vector<Balloon>{{TITLE, TEXT, QImage()}}));
}

TEST_F(DesktopNotifierTest, AServiceThatNeverAnswersGivesWayToTheBalloon) {
    FakeNotifications daemon(true);
    ASSERT_TRUE(daemon.registered());
    // The daemon takes the call but never replies. The notifier must still reach zero pending
    // within the ten-second wait and hand the notice to the balloon.
    DesktopNotifier notifier(balloon(), {QString(), 300});
    notifier.notify(TITLE, TEXT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.pending() == 0; }, 10000));
    // The service did receive the notice, so the balloon here does not mean the call never went
    // out; the notice ends up on both sides.
    EXPECT_EQ(daemon.received.size(), 1u);
    EXPECT_EQ(balloons, (std::vector<Balloon>{{TITLE, TEXT, QImage()}}));
}

} // namespace
} // namespace cellora

#include "desktop_notifier_test.moc"
