/*
 * Tracks where a touch is, was and began, in both coordinate systems. All three start equal, so
 * the first delta is zero.
 */
#include "engine/input/Touch.h"

namespace eng {

Touch* Touch::create(int id, Point locationInView, Point location) {
    return createAutoreleased<Touch>(id, locationInView, location);
}

bool Touch::init(int id, Point locationInView, Point location) {
    m_id = id;
    m_location = m_previousLocation = m_startLocation = location;
    m_locationInView = m_previousLocationInView = m_startLocationInView = locationInView;
    return true;
}

// Current must be saved before it is overwritten; the start locations stay as they were.
void Touch::moveTo(Point locationInView, Point location) {
    m_previousLocation = m_location;
    m_previousLocationInView = m_locationInView;
    m_location = location;
    m_locationInView = locationInView;
}

}  // namespace eng
