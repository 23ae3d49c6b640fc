#pragma once
// Generic calls from the core to its Java host: every host method lives on the activity class
// "com/varnok/qdz/TestGame"; instance methods are called on the object its static getter
// "GetMainAcivityObject" returns. A method the host does not have is skipped silently: the call returns
// false and nothing else happens.

#include <string>

#include "host/bridge/HostMethods.h"

class CJavaHelper {
public:
    // The static getter `getterName` ("()Ljava/lang/Object;") of `className`, then the instance method
    // `methodName` with signature "()V" on the returned object. False when either lookup fails.
    static bool callObjectVoidFunction(const char* className, const char* getterName, const char* methodName);
    // The same with another signature and its arguments (payment, web view).
    static bool callObjectVoidFunction(const char* className, const char* getterName, const char* methodName,
                                       const char* signature, const host::JArgs& args);
    // "showAlert" ("(Ljava/lang/String;)V") on the activity: the host shows the text.
    static bool showAlert(const std::string& text);
    // An activity method without arguments ("showLoginDialog", "starScanView", ...).
    static bool callActivity(const char* methodName);
};
