/*
 * Forwards both contact callbacks unfiltered; Box2D may call them mid-step, with the world locked.
 */
#include "MyListener.h"
#include "Haikei.h"

void MyListener::BeginContact(b2Contact* contact) {
    field_.beginContact(contact);
}

void MyListener::EndContact(b2Contact* contact) {
    field_.endContact(contact);
}
