// What a person gets who does not see the screen, or has no mouse: every screen's touchable items
// have names and are reached with Tab (the layout checks of the other UI tests check the same on
// the states they open), the keyboard goes round a screen, acts and goes back, a layer keeps the
// keyboard, and the panel's state is said as it changes.
#include <QTest>

#include "Accessibility.h"
#include "InstallerUi.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

QQuickItem* focused(InstallerUi& r) {
    return r.ui->window->activeFocusItem();
}
QString focusedName(InstallerUi& r) {
    QQuickItem* f = focused(r);
    return f ? f->objectName() : QString();
}
void key(InstallerUi& r, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(r.ui->window, k, mods);
}
// The window's focus ring inside an item, shown with the corners the item asks for, or not.
bool ringShown(QQuickItem* item) {
    const auto children = item->childItems();
    for (QQuickItem* c : children)
        if (QString::fromLatin1(c->metaObject()->className()).startsWith("FocusRing")) {
            // A control that names no corners gets the small rounding (Theme.radius / 2).
            const QVariant asked = item->property("ringRadius");
            const qreal radius = asked.isValid() ? asked.toReal() : 5.0;
            return c->isVisible() && c->property("radius").toReal() == radius;
        }
    return false;
}
// The item of that name in the window's scene, without the door's search (which scrolls lists).
QQuickItem* inScene(QQuickItem* root, const char* name) {
    if (root->objectName() == QLatin1String(name)) return root;
    const auto children = root->childItems();
    for (QQuickItem* c : children)
        if (QQuickItem* found = inScene(c, name)) return found;
    return nullptr;
}
QQuickItem* inScene(InstallerUi& r, const char* name) {
    return inScene(r.ui->window->contentItem(), name);
}
// The items of the window that say something to a screen reader as it changes.
QList<QQuickItem*> liveRegions(QQuickItem* root) {
    QList<QQuickItem*> out;
    for (QQuickItem* i : root->findChildren<QQuickItem*>())
        if (QObject* a = accessibility::attached(i);
            a && a->property("role").toInt() == QAccessible::AlertMessage &&
            i->objectName().isEmpty())
            out << i;
    return out;
}

// Opens a screen and brings the keyboard to its first stop, the title bar's back arrow.
bool onTheBackArrow(InstallerUi& r, const QString& page) {
    if (!r.open(1)) return false;
    r.t()->goTo(page);
    r.ui->settle();
    key(r, Qt::Key_Tab);
    return focusedName(r) == QLatin1String("back");
}

} // namespace

class TestAccessible : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    // Every screen of the build, opened as the installer with write access: no touchable item
    // without a name or out of the keyboard's reach, and every view drawn.
    void everyScreenNamesWhatItShows() {
        InstallerUi r;
        QVERIFY(r.open(1));
        QVERIFY(r.writeAccess());
        QStringList problems;
        QSet<QString> drawn;
        for (const QString& name : r.t()->screens().names()) {
            r.t()->goTo(name);
            r.until([&] { return !r.t()->busy().isVisible(); }, 2000);
            r.ui->settle();
            drawn << r.t()->screens().current()->qmlUrl().toString();
            for (const QString& p : r.ui->accessibilityProblems())
                problems << r.ui->page() + ": " + p;
            while (r.t()->alerts().isOpen())
                r.ui->run({{"cmd", "answer"}, {"button", 0}});
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));

        // Only the views of the screens that move on as they are made were not drawn.
        ScreenManager all(*r.t(), r.t()->scheduler());
        registerScreens(all);
        QStringList missed;
        for (const QString& name : all.names()) {
            QVERIFY(all.goTo(name));
            if (const QString view = all.current()->qmlUrl().toString(); !drawn.contains(view))
                missed << name;
        }
        missed.sort();
        QCOMPARE(missed.join(','), QString("setting_page_1,setting_page_8"));
    }

    // Tab and Shift+Tab go round the screen's controls with a ring on the one the keyboard is
    // on; Enter acts on it, Escape is the back arrow, and a touch shows no ring.
    void keyboardGoesRoundActsAndGoesBack() {
        InstallerUi r;
        QVERIFY(onTheBackArrow(r, "device_menu"));
        QVERIFY(ringShown(focused(r)));
        key(r, Qt::Key_Tab);
        const QString firstRow = focusedName(r);
        QVERIFY2(firstRow.startsWith("row"), qPrintable(firstRow));
        QVERIFY(ringShown(focused(r)));
        QVERIFY(!r.ui->shoot("device_menu_keyboard").isEmpty());
        key(r, Qt::Key_Tab);
        QVERIFY(focusedName(r) != firstRow);
        key(r, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusedName(r), firstRow);
        QVERIFY(!ringShown(r.ui->door->item("back")));

        key(r, Qt::Key_Return);
        QVERIFY(r.until([&] { return r.ui->page() != "device_menu"; }));
        const QString opened = r.ui->page();
        r.ui->settle();
        key(r, Qt::Key_Escape);
        QVERIFY2(r.until([&] { return r.ui->page() == "device_menu"; }), qPrintable(opened));
        // The window's one ring outlives the views it lay in and comes to the next control.
        r.ui->settle();
        key(r, Qt::Key_Tab);
        QVERIFY(ringShown(focused(r)));

        // On a screen without a back arrow Escape does nothing.
        r.t()->goTo("mainMenu");
        r.ui->settle();
        key(r, Qt::Key_Escape);
        r.until([] { return false; }, 500);
        QCOMPARE(r.ui->page(), QString("mainMenu"));

        // Space acts too.
        r.t()->goTo("setting_page_9");
        r.ui->settle();
        key(r, Qt::Key_Tab);
        key(r, Qt::Key_Tab);
        QCOMPARE(focusedName(r), QString("lang1"));
        key(r, Qt::Key_Space);
        QVERIFY(
            r.until([&] { return r.ui->page() != "setting_page_9" || r.t()->alerts().isOpen(); }));
    }

    // A shielded switch says why to a key as to a finger and stays; a check box takes Space; a
    // wheel turns with the arrow keys; a touch on a button gives it the focus without a ring.
    void controlsTakeTheirKeys() {
        InstallerUi r;
        QVERIFY(r.open(1));
        r.t()->state()._myOnlyRead = 1;
        QVERIFY(r.show("setting_page_7"));
        QQuickItem* input = r.ui->door->item("input1");
        QVERIFY(input);
        const bool on = input->property("checked").toBool();
        input->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(ringShown(input));
        key(r, Qt::Key_Space);
        QVERIFY(r.until([&] { return r.t()->alerts().isOpen(); }));
        QCOMPARE(r.t()->alerts().text(), r.t()->text("read_only"_tk));
        r.ui->run({{"cmd", "answer"}, {"button", 0}});
        r.until([] { return false; }, 1000);
        QCOMPARE(input->property("checked").toBool(), on);

        QVERIFY(r.writeAccess());
        QVERIFY(r.show("setting_page_2"));
        QQuickItem* relay = r.ui->door->item("relayTime");
        QVERIFY(relay);
        const bool before = relay->property("checked").toBool();
        relay->forceActiveFocus(Qt::TabFocusReason);
        key(r, Qt::Key_Space);
        QVERIFY(r.until([&] { return relay->property("checked").toBool() != before; }));

        QQuickItem* send = r.ui->door->item("send");
        QVERIFY(r.ui->tap("send"));
        QVERIFY(send->hasActiveFocus());
        QVERIFY(!ringShown(send));
        QVERIFY(r.until([&] { return !r.t()->busy().isVisible(); }));
        r.ui->settle();

        while (r.t()->alerts().isOpen())
            r.ui->run({{"cmd", "answer"}, {"button", 0}});
        QVERIFY(r.ui->tap("hour"));
        QVERIFY(r.until([&] { return r.ui->page() != "setting_page_2"; }));
        r.ui->settle();
        QQuickItem* wheel = r.ui->door->item("wheel1");
        QVERIFY(wheel);
        const QString value = wheel->property("text").toString();
        wheel->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(ringShown(wheel));
        key(r, Qt::Key_Down);
        QVERIFY(r.until([&] { return wheel->property("text").toString() != value; }));
        key(r, Qt::Key_Up);
        QVERIFY(r.until([&] { return wheel->property("text").toString() == value; }));
        // Named in words, not by the header's mark ("hh:"), with the choice it shows.
        QCOMPARE(accessibility::name(wheel), "Hour " + value);
    }

    // An alert takes the keyboard: the focus is on its acting button, Tab stays with its
    // buttons, Escape answers with the other one and the focus comes back to the screen.
    void alertKeepsTheKeyboard() {
        InstallerUi r;
        QVERIFY(onTheBackArrow(r, "device_menu"));
        bool answered = false;
        int button = -1;
        r.t()->alerts().show("Title", "Text", {"Go", "Stay"}, [&](int b) {
            answered = true;
            button = b;
        });
        r.ui->settle();
        QCOMPARE(focusedName(r), QString("alertButton0"));
        for (int i = 0; i < 4; ++i) {
            key(r, Qt::Key_Tab);
            QVERIFY2(focusedName(r).startsWith("alertButton"), qPrintable(focusedName(r)));
        }
        key(r, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(focusedName(r).startsWith("alertButton"));
        QCOMPARE(r.ui->page(), QString("device_menu"));
        key(r, Qt::Key_Escape);
        QVERIFY(answered);
        QCOMPARE(button, 1);
        QCOMPARE(r.ui->page(), QString("device_menu"));
        QCOMPARE(focusedName(r), QString("back"));
    }

    // The installer's editor over the dimmed rows keeps the keyboard and Escape cancels it.
    void layerKeepsTheKeyboard() {
        InstallerUi r;
        QVERIFY(r.open(1));
        QVERIFY(r.writeAccess());
        QVERIFY(r.show("setting_page_4"));
        QQuickItem* edit = r.ui->door->item("edit2");
        QVERIFY(edit);
        QCOMPARE(accessibility::name(edit), r.t()->text("a11y_edit_number"_tk).arg(2));
        edit->forceActiveFocus(Qt::TabFocusReason);
        key(r, Qt::Key_Enter);
        QVERIFY(r.until([&] { return r.ui->door->item("field")->isVisible(); }));
        for (int i = 0; i < 5; ++i) {
            key(r, Qt::Key_Tab);
            QQuickItem* f = focused(r);
            QVERIFY(f);
            QVERIFY2(f->objectName() == "field" || f->objectName().startsWith("editor"),
                     qPrintable(describeFocus(f)));
        }
        key(r, Qt::Key_Escape);
        QVERIFY(r.until([&] { return !r.ui->door->item("field")->isVisible(); }));
        QCOMPARE(r.ui->page(), QString("setting_page_4"));
    }

    // A sensor page holds neither its question's panel nor its nickname dialog's while they are
    // closed; the dialog is made as it opens: each opening starts from the slot's name, the
    // dialog keeps the keyboard, and as it goes (Escape) the keyboard is back on the control that
    // opened it and the panel is gone.
    void dialogsAreMadeAsTheyOpenAndGiveTheKeyboardBack() {
        InstallerUi r;
        QVERIFY(r.open(1));
        QVERIFY(r.writeAccess());
        r.t()->goTo("setting_page_8");
        // The first visit loads the slots' names, and the rows are drawn again with them.
        QVERIFY(r.until(
            [&] { return !r.t()->state()._nick_FF[0].isEmpty() && !r.t()->busy().isVisible(); }));
        r.ui->settle();
        const QString name = r.t()->state()._nick_FF[0];
        QVERIFY(name != "Back door"); // what the first opening types and then drops
        for (const char* panelItem : {"field", "nickOk", "yes", "no"})
            QVERIFY2(!inScene(r, panelItem), panelItem);

        for (const QString& typed : {QStringLiteral("Back door"), QString()}) {
            QQuickItem* nick = r.ui->door->item("nick1");
            QVERIFY(nick && nick->isVisible() && nick->window());
            nick->forceActiveFocus(Qt::TabFocusReason);
            key(r, Qt::Key_Return);
            QQuickItem* field = nullptr;
            QVERIFY(r.until([&] { return (field = inScene(r, "field")) != nullptr; }));
            r.ui->settle();
            QCOMPARE(field->property("text").toString(), name);
            if (!typed.isEmpty()) {
                QCOMPARE(r.ui->type("field", typed), typed);
                for (int i = 0; i < 4; ++i) {
                    key(r, Qt::Key_Tab);
                    const QString name = focusedName(r);
                    QVERIFY2(name == "field" || name == "nickOk" || name == "nickCancel",
                             qPrintable(describeFocus(focused(r))));
                }
            }
            key(r, Qt::Key_Escape);
            QVERIFY(r.until([&] { return !inScene(r, "field"); }));
            QCOMPARE(focusedName(r), QString("nick1"));
        }
        QCOMPARE(r.t()->state()._nick_FF[0], name);
    }

    // The main menu says the state each time it changes, and only then.
    void stateChangesAreSaid() {
        InstallerUi r;
        QVERIFY(r.open(1));
        QVERIFY(r.show("mainMenu", 4000));
        auto* host = r.ui->window->findChild<QQuickItem*>("screenHost");
        const QList<QQuickItem*> live =
            liveRegions(host->property("currentView").value<QQuickItem*>());
        QCOMPARE(live.size(), 1);
        QObject* attached = accessibility::attached(live[0]);
        QCOMPARE(accessibility::name(live[0]), r.ui->text("status"));
        QSignalSpy said(attached, SIGNAL(nameChanged()));

        QVERIFY(r.ui->tap("arm"));
        const QString armed = r.t()->text("mainMenu_status_1"_tk);
        QVERIFY(r.until([&] { return accessibility::name(live[0]) == armed; }, 8000));
        QCOMPARE(r.ui->text("status"), armed);
        const qsizetype afterArming = said.size();
        QVERIFY(afterArming >= 1);
        r.t().clock.advance(125'000); // "last heard" moves on; the state does not
        QCOMPARE(said.size(), afterArming);

        QVERIFY(r.ui->tap("disarm"));
        QVERIFY(r.until(
            [&] { return accessibility::name(live[0]) == r.t()->text("mainMenu_status_4"_tk); },
            8000));
        QVERIFY(said.size() > afterArming);
    }

private:
    static QString describeFocus(QQuickItem* f) {
        return QString::fromLatin1(f->metaObject()->className()) + " " + f->objectName();
    }
};

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
