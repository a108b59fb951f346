#pragma once
// One finger (or the mouse) from the moment it goes down until it is lifted or cancelled.
//
// Locations are kept twice: in the view's pixels (y down), as the shell reported them, and in design
// points (y up), converted by the dispatcher. The id is the shell's and stays the same for the
// touch's whole life; ids are reused once a touch has ended.
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch : public Ref {
public:
    // An autoreleased touch whose current, previous and start locations are all the given ones.
    static Touch* create(int id, Point locationInView, Point location);
    bool init(int id, Point locationInView, Point location);

    int getId() const { return m_id; }

    // Design points, y up.
    Point getLocation() const { return m_location; }
    Point getPreviousLocation() const { return m_previousLocation; }
    Point getStartLocation() const { return m_startLocation; }
    // Current minus previous location.
    Point getDelta() const { return m_location - m_previousLocation; }

    // View pixels, y down.
    Point getLocationInView() const { return m_locationInView; }
    Point getPreviousLocationInView() const { return m_previousLocationInView; }
    Point getStartLocationInView() const { return m_startLocationInView; }

    // The current location becomes the previous one. Called by the dispatcher for each new report.
    void moveTo(Point locationInView, Point location);

private:
    int m_id = -1;
    Point m_location, m_previousLocation, m_startLocation;
    Point m_locationInView, m_previousLocationInView, m_startLocationInView;
};

// The touches of one phase, in the order the shell reported them.
using TouchSet = std::vector<Touch*>;

}  // namespace eng
