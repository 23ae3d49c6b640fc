#pragma once
// The core's entry points, called by the host as the phone's activity would: once when the library is
// loaded, and each time the drawing surface is created. They are defined by the game core (Classes/),
// never here: the first surface creation makes the single application object and starts the application;
// a later one only restores drawing state.

#include "host/bridge/JniTypes.h"

extern "C" {
// Keeps the virtual machine for later host calls; returns kJniVersion1_4.
host::jint JNI_OnLoad(host::JavaVm* vm, void* reserved);
// width and height are the surface's size in pixels.
void Java_com_varnok_qdz_TestGame_onSurfaceCreated(host::JniEnv* env, host::jobject self, host::jint width,
                                                   host::jint height);
}
