#pragma once
// The host's location service. requestLocation() asks the host; its answer comes back through the
// native callbacks (platform/NativeBridge.h), is moved onto the main thread through the post queue, stored
// here and delivered one frame later through the scheduler: onGetLocationSuccess runs once, unschedules
// itself and runs the location-success callback.

#include <string>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"

class CLocationServer : public engine::Ref, public CSingleton<CLocationServer> {
public:
    CLocationServer();
    ~CLocationServer() override;

    // "requestLocation" on the activity; false when the host has no such method.
    bool requestLocation();

    double getLatitude() const { return m_latitude; }
    double getLongitude() const { return m_longitude; }
    void setLocation(double latitude, double longitude);
    const std::string& getErrorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::string& text) { m_errorMessage = text; }

    // Retained; a null argument is ignored (the callback installed stays).
    void setLocationSuccessCallback(engine::CallFunc* callback);
    engine::CallFunc* getLocationSuccessCallback() const { return m_successCallback; }

    // Main thread: stores the position and schedules onGetLocationSuccess for the next frame.
    void deliverLocation(double latitude, double longitude);
    // The scheduled delivery: unschedules itself, then runs the location-success callback.
    void onGetLocationSuccess(float dt);
    // A failed request: nothing (the message is stored by the bridge).
    void onGetLocationFaild() {}

private:
    double m_latitude = 0;
    double m_longitude = 0;
    std::string m_errorMessage;
    engine::CallFunc* m_successCallback = nullptr;
};
