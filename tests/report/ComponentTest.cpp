#include "report/Component.h"
#include "report/DataSet.h"
#include "report/Exception.h"

#include <gtest/gtest.h>

namespace {

struct Probe : TComponent {
    using TComponent::TComponent;
    std::vector<std::pair<TComponent*, TOperation>> seen;
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        seen.emplace_back(c, op);
    }
};

QString nameError(const QString& name) {
    TComponent owner;
    auto* c = new TComponent(&owner);
    try {
        c->SetName(name);
    } catch (const EComponentError& e) {
        return e.Message();
    }
    return {};
}

TEST(Component, NameRules) {
    struct Case {
        QString name;
        QString error;
    } cases[] = {
        {"Orders", ""},
        {"_x1", ""},
        {"Računi", ""}, // letters in the Unicode sense
        {"Müller", ""},
        {"", ""}, // the empty name is allowed
        {"2024", "''2024'' is not a valid component name"},
        {"Order Lines", "''Order Lines'' is not a valid component name"},
        {"a-b", "''a-b'' is not a valid component name"},
        {"x.y", "''x.y'' is not a valid component name"},
        {QString::fromUtf8("\u0663x"), QString::fromUtf8("''\u0663x'' is not a valid component name")},
        {QString::fromUtf8("x\u0663"), ""}, // digits in the Unicode sense after the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameError(c.name), c.error) << c.name.toStdString();
}

TEST(Component, DuplicateNamesComparedWithoutAsciiCase) {
    TComponent owner;
    auto* a = new TComponent(&owner);
    a->SetName("Report");
    auto* b = new TComponent(&owner);
    try {
        b->SetName("REPORT");
        FAIL();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named REPORT already exists");
    }
    EXPECT_TRUE(b->Name().isEmpty());
    // Only ASCII letters fold: these are different names.
    a->SetName(QString::fromUtf8("Čvor"));
    EXPECT_NO_THROW(b->SetName(QString::fromUtf8("čvor")));
    // Renaming to one's own name in another case is fine.
    EXPECT_NO_THROW(a->SetName(QString::fromUtf8("ČVOR")));
    // Components of another owner do not clash.
    TComponent other;
    auto* c = new TComponent(&other);
    EXPECT_NO_THROW(c->SetName(QString::fromUtf8("čvor")));
}

TEST(Component, OwnerDestroysOwnedAndTellsSiblings) {
    auto* owner = new TComponent;
    auto* probe = new Probe(owner);
    auto* victim = new TfrxUserDataSet(owner);
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete victim;
    ASSERT_FALSE(probe->seen.empty());
    EXPECT_EQ(probe->seen.back().first, victim);
    EXPECT_EQ(probe->seen.back().second, TOperation::opRemove);
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner; // destroys the probe too (ASan would catch a leak or double free)
}

TEST(Component, FreeNotificationAcrossOwners) {
    Probe watcher;
    auto* ds = new TfrxUserDataSet;
    ds->FreeNotification(&watcher);
    delete ds;
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].first, ds);
    // The watcher going first must not leave a dangling notify behind.
    auto* ds2 = new TfrxUserDataSet;
    {
        Probe shortLived;
        ds2->FreeNotification(&shortLived);
    }
    delete ds2;
}

TEST(UserDataSet, ProcessListAndUserName) {
    const auto before = frxDataSetList().size();
    auto* ds = new TfrxUserDataSet;
    EXPECT_EQ(frxDataSetList().size(), before + 1);
    ds->SetName("Orders");
    EXPECT_EQ(ds->UserName(), "Orders");
    ds->SetName("Orders2"); // a user name once set stays
    EXPECT_EQ(ds->UserName(), "Orders");
    EXPECT_EQ(frxFindDataSet("ORDERS"), ds);
    ds->Fields() << "b"
                 << "a"
                 << "b";
    EXPECT_EQ(ds->Fields(), QStringList({"b", "a", "b"}));
    delete ds;
    EXPECT_EQ(frxDataSetList().size(), before);
    EXPECT_EQ(frxFindDataSet("Orders"), nullptr);
}

} // namespace
