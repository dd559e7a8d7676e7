// Storyboard scenes and segues, and the table view's rows, cells and selection.
#include "platform/ui/UIRootTable.h"
#include "tests/support/ScreenTest.h"
#include "tests/ui_layer/DemoScene.h"
#include <gtest/gtest.h>

namespace quovan {
namespace {

using Lines = std::vector<std::string>;

// A list whose rows open a detail screen through a segue wired to the cells.
class ListVC : public UITableViewController {
public:
    explicit ListVC(EventLog log) : log_(std::move(log)) {}
    int rows = 500;
    std::vector<int> asked; // rows whose cell was asked for
    void viewDidLoad() override
    {
        tableView()->registerCellPrototype(QStringLiteral("Row"), [] {
            auto* c = new UITableViewCell(UITableViewCellStyleValue1, QStringLiteral("Row"));
            c->setSelectionSegueIdentifier(QStringLiteral("ShowDetail"));
            return c;
        });
    }
    int numberOfSectionsInTableView(UITableView*) override { return 1; }
    int numberOfRowsInSection(UITableView*, int) override { return rows; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* t, const NSIndexPath& ip) override
    {
        asked.push_back(ip.row);
        UITableViewCell* cell = t->dequeueReusableCellWithIdentifier(QStringLiteral("Row"));
        cell->textLabel()->setText(QStringLiteral("Row %1").arg(ip.row));
        cell->detailTextLabel()->setText(QStringLiteral("%1 MB").arg(ip.row * 2));
        return cell;
    }
    void prepareForSegue(UIStoryboardSegue& segue, QObject* sender) override
    {
        const auto selected = tableView()->indexPathForSelectedRow();
        log_->push_back("prepare " + segue.identifier().toStdString() + " row " + std::to_string(selected ? selected->row : -1));
        if (auto detail = segue.destinationAs<RecordingVC>())
            detail->setTitle(QStringLiteral("Detail %1").arg(selected ? selected->row : -1));
    }
    void didSelectRowAtIndexPath(UITableView*, const NSIndexPath& ip) override
    {
        log_->push_back("didSelect " + std::to_string(ip.row));
    }

private:
    EventLog log_;
};

// The detail records its title as it was when its view loaded.
class DetailVC : public RecordingVC {
public:
    using RecordingVC::RecordingVC;
    void viewDidLoad() override { note("load with title " + title().toStdString()); }
};

struct Scene {
    EventLog log = makeLog();
    std::shared_ptr<UIStoryboard> storyboard;
    std::shared_ptr<ListVC> list;
    std::shared_ptr<UINavigationController> nav;
    UIWindow window;
    Scene()
    {
        auto log = this->log;
        UIStoryboard::registerStoryboard(QStringLiteral("Demo"), [log](UIStoryboard& sb) {
            sb.addScene(QStringLiteral("List"), [log] { return std::make_shared<ListVC>(log); });
            sb.addScene(QStringLiteral("Detail"), [log] { return std::make_shared<DetailVC>("D", log); });
            sb.addScene(QStringLiteral("Stack"), [](UIStoryboard& s) {
                return std::make_shared<UINavigationController>(s.instantiateViewControllerWithIdentifier(QStringLiteral("List")));
            });
            sb.addSegue(QStringLiteral("List"), QStringLiteral("ShowDetail"), QStringLiteral("Detail"));
            sb.setInitialScene(QStringLiteral("Stack"));
        });
        storyboard = UIStoryboard::storyboardWithName(QStringLiteral("Demo"));
        nav = std::dynamic_pointer_cast<UINavigationController>(storyboard->instantiateInitialViewController());
        list = std::dynamic_pointer_cast<ListVC>(nav->viewControllers().front());
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
};

TEST(Storyboard, TappingARowPreparesTheSegueBeforeTheDestinationLoads)
{
    Scene s;
    ASSERT_TRUE(s.list && s.nav);
    UITableViewCell* cell = s.list->tableView()->cellForRowAtIndexPath({0, 3});
    ASSERT_NE(cell, nullptr);
    tapView(cell);
    EXPECT_EQ(*s.log, (Lines{"prepare ShowDetail row 3", "D.load with title Detail 3", "D.willAppear", "D.didAppear", "didSelect 3"}));
    EXPECT_EQ(s.nav->topViewController()->title(), QStringLiteral("Detail 3"));
}

TEST(Storyboard, UnknownScenesAndSeguesAreRefusedQuietly)
{
    Scene s;
    EXPECT_EQ(UIStoryboard::storyboardWithName(QStringLiteral("Missing")), nullptr);
    EXPECT_EQ(s.storyboard->instantiateViewControllerWithIdentifier(QStringLiteral("Nope")), nullptr);
    s.list->performSegueWithIdentifier(QStringLiteral("Nope"), nullptr);
    EXPECT_EQ(s.nav->viewControllers().size(), 1u);
    s.list->performSegueWithIdentifier(QStringLiteral("ShowDetail"), nullptr);
    EXPECT_EQ(s.nav->viewControllers().size(), 2u);
    EXPECT_EQ(s.nav->topViewController()->storyboardIdentifier(), QStringLiteral("Detail"));
}

TEST(TableView, OnlyRowsInViewAreAskedForAndCellsAreReused)
{
    Scene s;
    UITableView* table = s.list->tableView();
    const int visibleRows = int(std::ceil(table->bounds().height() / 44.0));
    ASSERT_GT(visibleRows, 5);
    EXPECT_LE(int(s.list->asked.size()), visibleRows + 1) << "500 rows, only those in view";
    EXPECT_EQ(s.list->asked.front(), 0);

    // A repaint asks nothing.
    s.list->asked.clear();
    EXPECT_FALSE(isBlankImage(grabView(table)));
    table->update();
    settle();
    EXPECT_TRUE(s.list->asked.empty());

    // Scrolling a little asks only for the rows that come into view.
    table->setContentOffset(CGPoint(0, 44 * 2));
    EXPECT_EQ(s.list->asked.size(), 2u);
    // Far down: cells come from the pool, not from new ones.
    const size_t cellsMade = table->contentView()->findChildren<UITableViewCell*>().size();
    table->scrollToRowAtIndexPath({0, 300}, UITableViewScrollPositionTop, false);
    EXPECT_NE(table->cellForRowAtIndexPath({0, 300}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), nullptr);
    EXPECT_LE(table->contentView()->findChildren<UITableViewCell*>().size(), cellsMade + 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 300})->textLabel()->text(), QStringLiteral("Row 300"));
    EXPECT_DOUBLE_EQ(table->contentSize().height(), 500 * 44.0);
}

// A screen that keeps the cells it dequeued at load and hands them back.
class KeptCellsVC : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    UITableView* table = nullptr;
    UITableViewCell* summary = nullptr;
    int footers = 0;
    void loadView() override
    {
        table = new UITableView(CGRect(0, 0, 390, 600));
        table->setDataSource(this);
        table->setDelegate(this);
        table->registerClassForCellReuseIdentifier<UITableViewCell>(QStringLiteral("Summary"), UITableViewCellStyleSubtitle);
        table->registerClassForCellReuseIdentifier<UITableViewCell>(QStringLiteral("Spacer"));
        setView(table);
    }
    void viewDidLoad() override { summary = table->dequeueReusableCellWithIdentifier(QStringLiteral("Summary")); }
    int numberOfRowsInSection(UITableView*, int) override { return 4; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* t, const NSIndexPath& ip) override
    {
        if (ip.row == 0) {
            summary->textLabel()->setText(QStringLiteral("Cellular"));
            return summary;
        }
        return t->dequeueReusableCellWithIdentifier(QStringLiteral("Spacer"));
    }
    double heightForRowAtIndexPath(UITableView*, const NSIndexPath& ip) override { return ip.row == 0 ? 150 : 10; }
    UIView* viewForFooterInSection(UITableView*, int) override
    {
        ++footers;
        return new UIView;
    }
};

TEST(TableView, KeptCellsComeBackForTheirRowOnEveryReload)
{
    auto vc = std::make_shared<KeptCellsVC>();
    UIWindow window;
    window.setRootViewController(vc);
    window.makeKeyAndVisible();
    ASSERT_NE(vc->summary, nullptr) << "dequeue works outside a row request";
    for (int i = 0; i < 3; ++i)
        vc->table->reloadData();
    EXPECT_EQ(vc->table->cellForRowAtIndexPath({0, 0}), vc->summary);
    EXPECT_EQ(vc->table->rectForRowAtIndexPath({0, 1}), CGRect(0, 150, 390, 10));
    // The spacer rows each have a cell of their own.
    std::set<UITableViewCell*> spacers;
    for (int r = 1; r < 4; ++r)
        spacers.insert(vc->table->cellForRowAtIndexPath({0, r}));
    EXPECT_EQ(spacers.size(), 3u);
    EXPECT_FALSE(spacers.count(vc->summary));
    // The footer view is asked on each reload; the old ones are let go.
    settle();
    EXPECT_EQ(vc->footers, 4);
    EXPECT_EQ(vc->table->contentView()->findChildren<UIView*>(QString(), Qt::FindDirectChildrenOnly).size(), 1u + 3u + 1u)
        << "the summary, three spacers (reused on each reload) and only the newest footer";
}

TEST(TableView, StaticCellsWithSectionsTitlesAndCheckmarks)
{
    auto vc = std::make_shared<UITableViewController>(UITableViewStyleGrouped);
    auto* units = new UITableViewCell(UITableViewCellStyleValue1);
    units->textLabel()->setText(QStringLiteral("Display Units"));
    units->detailTextLabel()->setText(QStringLiteral("MB"));
    auto* mb = new UITableViewCell;
    mb->textLabel()->setText(QStringLiteral("Megabytes"));
    mb->setAccessoryType(UITableViewCellAccessoryCheckmark);
    vc->setStaticSections({{QStringLiteral("Display"), QString(), {units}}, {QString(), QStringLiteral("Shown in all screens"), {mb}}});
    UIWindow window;
    window.setRootViewController(vc);
    window.makeKeyAndVisible();
    UITableView* t = vc->tableView();
    EXPECT_EQ(t->numberOfSections(), 2);
    EXPECT_EQ(t->cellForRowAtIndexPath({0, 0}), units);
    EXPECT_EQ(t->cellForRowAtIndexPath({1, 0}), mb);
    EXPECT_GT(t->rectForHeaderInSection(0).height(), 0);
    EXPECT_GT(t->rectForFooterInSection(1).height(), 0);
    EXPECT_EQ(units->detailTextLabel()->frame().right() > units->textLabel()->frame().right(), true) << "value1: detail at the right";
    EXPECT_EQ(mb->detailTextLabel(), nullptr) << "the default style has no detail label";
    const QImage shot = grabView(&window);
    EXPECT_GT(distinctColours(shot), 4);
    saveScreenshotIfAsked(shot, QStringLiteral("static_table"));
}

TEST(TableView, SelectionHighlightsAndRestoresLabelStates)
{
    Scene s;
    UITableView* t = s.list->tableView();
    UITableViewCell* cell = t->cellForRowAtIndexPath({0, 1});
    cell->detailTextLabel()->setHighlighted(true); // a screen's own state
    t->selectRowAtIndexPath({0, 1}, false, UITableViewScrollPositionNone);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_TRUE(cell->textLabel()->isHighlighted());
    t->deselectRowAtIndexPath({0, 1}, false);
    EXPECT_FALSE(cell->textLabel()->isHighlighted());
    EXPECT_TRUE(cell->detailTextLabel()->isHighlighted()) << "what the screen set stays";
    EXPECT_FALSE(t->indexPathForSelectedRow().has_value());
}

// A screen with a table on its root view; its first member notes, as it goes,
// whether the table (still alive: the base deletes the view) calls the screen.
class RootTableVC : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    struct Witness {
        RootTableVC* vc = nullptr;
        bool* hookedAtTeardown = nullptr;
        ~Witness()
        {
            if (vc && hookedAtTeardown)
                *hookedAtTeardown = !vc->table || vc->table->dataSource() || vc->table->delegate();
        }
    } witness;
    void loadView() override
    {
        UIViewController::loadView();
        table.install(view(), this, view()->bounds());
        table->registerClassForCellReuseIdentifier<UITableViewCell>(QStringLiteral("Row"));
    }
    int numberOfRowsInSection(UITableView*, int) override { return 3; }
    UITableViewCell* cellForRowAtIndexPath(UITableView* t, const NSIndexPath&) override
    {
        return t->dequeueReusableCellWithIdentifier(QStringLiteral("Row"));
    }
    UIRootTable table;
};

TEST(TableView, ARootTableFollowsItsRootAndIsUnhookedBeforeTheScreenGoes)
{
    bool hooked = true;
    {
        auto vc = std::make_shared<RootTableVC>();
        vc->witness.vc = vc.get();
        vc->witness.hookedAtTeardown = &hooked;
        UIWindow window;
        window.setRootViewController(vc);
        window.makeKeyAndVisible();
        settle();
        EXPECT_EQ(vc->table->visibleCells().size(), 3u);
        EXPECT_EQ(vc->view()->backgroundColor(), UIColor::groupTableViewBackgroundColor());
        window.resize(500, 700);
        settle();
        EXPECT_EQ(vc->table->frame(), vc->view()->bounds());
        window.setRootViewController(nullptr);
    }
    EXPECT_FALSE(hooked) << "the table was still hooked to the screen while its members went";
}

} // namespace
} // namespace quovan
