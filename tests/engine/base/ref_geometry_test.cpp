/*
 * Exercises reference counting with its autorelease pool, and the rectangle and affine transform
 * arithmetic. The counting tests watch Probe::alive, a tally of living objects, next to the
 * reference counts, so both a leak and an early deletion show up. The fixture drains the shared
 * pool after each test and expects no probe to remain. The geometry tests are independent of that
 * state and compare against values worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace {

using eng::AffineTransform;
using eng::Point;
using eng::Rect;

// The constructor and destructor keep alive equal to the number of existing probes. The argument
// given to createAutoreleased arrives in init, so a test chooses whether initialization succeeds.
struct Probe : eng::Ref {
    static inline int alive = 0;
    bool init(bool ok) { return ok; }
    Probe() { ++alive; }
    ~Probe() override { --alive; }
};

class RefTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Must come before the check: a test may end with an object still waiting in the pool, as
        // the one about autoreleasing during a drain does.
        eng::AutoreleasePool::instance().drain();
        EXPECT_EQ(Probe::alive, 0);
    }
};

TEST_F(RefTest, CreateAutoreleasesAndDrainFreesUnretained) {
    Probe* kept = eng::createAutoreleased<Probe>(true);
    Probe* dropped = eng::createAutoreleased<Probe>(true);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(eng::AutoreleasePool::instance().contains(kept));
    kept->retain();
    // One reference from creation, which the pool will give up on draining, plus the one just
    // retained.
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::alive, 1);  // only the retained one survives
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, FailedInitGivesNullAndLeaksNothing) {
    EXPECT_EQ(eng::createAutoreleased<Probe>(false), nullptr);
    EXPECT_EQ(Probe::alive, 0);
    EXPECT_EQ(eng::AutoreleasePool::instance().size(), 0u);
}

TEST_F(RefTest, AutoreleaseDuringDrainWaitsForNextDrain) {
    struct Chain : eng::Ref {
        Probe* next = nullptr;
        ~Chain() override {
            // Runs while the pool is draining, because the drain releases the last reference to
            // the chain. The probe joins the pool at that moment and must not be released in the
            // same pass, so one object is still alive and one entry pending afterwards.
            if (next) next->autorelease();
        }
    };
    auto* chain = new Chain;
    chain->next = new Probe;
    chain->autorelease();
    eng::AutoreleasePool::instance().drain();
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(eng::AutoreleasePool::instance().size(), 1u);
}

TEST_F(RefTest, RefPtrRetainsCopiesMovesAndAdopts) {
    auto* raw = new Probe;  // count 1, owned here
    {
        eng::RefPtr<Probe> a = raw;
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        eng::RefPtr<Probe> b = a;
        EXPECT_EQ(raw->getReferenceCount(), 3u);
        // A move hands over the reference: b becomes empty and the count stays 3, for raw, a and
        // c.
        eng::RefPtr<Probe> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(raw->getReferenceCount(), 3u);
        eng::RefPtr<Probe>& alias = a;
        a = alias;  // self-assignment must not drop the object
        EXPECT_EQ(raw->getReferenceCount(), 3u);
        c.reset();
        EXPECT_EQ(raw->getReferenceCount(), 2u);
    }
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    {
        // Adopting takes over the creation reference without adding one, so leaving this scope
        // brings the count from 1 to 0 and deletes the probe.
        auto adopted = eng::RefPtr<Probe>::adopt(raw);
        EXPECT_EQ(raw->getReferenceCount(), 1u);
    }
    EXPECT_EQ(Probe::alive, 0);
}

TEST(RectTest, Predicates) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Point p;
        bool inside;
    };
    // All edges belong to the rectangle, so 10 is inside and 10.01 is not.
    for (const Case& c : {Case{{0, 0}, true}, Case{{10, 10}, true}, Case{{5, 10}, true},
                          Case{{10.01f, 5}, false}, Case{{-0.01f, 5}, false}}) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    EXPECT_TRUE(r.intersectsRect(Rect(10, 0, 5, 5)));   // touching edge
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 1, 1)));  // touching corner
    EXPECT_FALSE(r.intersectsRect(Rect(10.5f, 0, 5, 5)));
    EXPECT_TRUE(r.intersectsRect(Rect(2, 2, 1, 1)));  // contained
    // The union spans x from -5 to 10 and y from 0 to 21, which gives width 15 and height 21.
    EXPECT_EQ(r.unionWithRect(Rect(-5, 20, 1, 1)), Rect(-5, 0, 15, 21));
}

TEST(AffineTransformTest, RectThroughRotationIsBoundingBoxOfCorners) {
    // 90° clockwise in y-up space maps (x, y) to (y, −x).
    const AffineTransform quarter = AffineTransform::rotation(90);
    const Point p = quarter.apply(Point{1, 0});
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, -1, 1e-6f);

    // The corners (0,0), (4,0), (0,2) and (4,2) map to (0,0), (0,-4), (2,0) and (2,-4), so the box
    // is 2 wide and 4 high.
    const Rect box = quarter.apply(Rect(0, 0, 4, 2));
    EXPECT_NEAR(box.getMinX(), 0, 1e-5f);
    EXPECT_NEAR(box.getMaxX(), 2, 1e-5f);
    EXPECT_NEAR(box.getMinY(), -4, 1e-5f);
    EXPECT_NEAR(box.getMaxY(), 0, 1e-5f);

    // 45° grows a unit square's box to √2 on each side.
    const Rect diamond = AffineTransform::rotation(45).apply(Rect(-0.5f, -0.5f, 1, 1));
    EXPECT_NEAR(diamond.size.width, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(diamond.size.height, std::sqrt(2.0f), 1e-5f);
}

TEST(AffineTransformTest, InverseRoundTripAndConcatOrder) {
    // Applied to a point this scales, then rotates, then translates. The scale differs per axis,
    // so an inverse that assumed a uniform scale would fail the round trip.
    const AffineTransform t = AffineTransform::translation(30, -7)
                                  .concat(AffineTransform::rotation(33))
                                  .concat(AffineTransform::scaling(2, 0.5f));
    const AffineTransform back = t.inverse();
    for (const Point& p : {Point{0, 0}, Point{12.5f, -3}, Point{-100, 250}}) {
        const Point q = back.apply(t.apply(p));
        EXPECT_NEAR(q.x, p.x, 1e-3f);
        EXPECT_NEAR(q.y, p.y, 1e-3f);
    }
    // concat applies its argument first: scale, then translate.
    const Point s = AffineTransform::translation(1, 0).concat(AffineTransform::scaling(2, 2)).apply(Point{1, 1});
    // (1,1) is scaled to (2,2) and then moved to (3,2); the opposite order would give (4,2).
    EXPECT_EQ(s, Point(3, 2));
    // A degenerate transform has no inverse; identity stands in.
    EXPECT_EQ(AffineTransform::scaling(0, 1).inverse(), AffineTransform::identity());
}

}  // namespace
