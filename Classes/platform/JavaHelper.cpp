/*
 * Passes calls to Java host methods on to the host bridge. The shorter forms fill in the activity
 * class, its getter or the "()V" signature and end in the five-argument overload, which does the
 * one bridge call and returns its result.
 */
#include "platform/JavaHelper.h"

bool CJavaHelper::callObjectVoidFunction(const char* className, const char* getterName,
                                         const char* methodName) {
    return callObjectVoidFunction(className, getterName, methodName, "()V", {});
}

bool CJavaHelper::callObjectVoidFunction(const char* className, const char* getterName,
                                         const char* methodName, const char* signature,
                                         const host::JArgs& args) {
    // A null name or signature is refused here, before the bridge sees it.
    if (className == nullptr || getterName == nullptr || methodName == nullptr || signature == nullptr)
        return false;
    return host::callObjectVoid(className, getterName, methodName, signature, args);
}

bool CJavaHelper::showAlert(const std::string& text) {
    // The single JValue matches the one String parameter in the signature.
    return callObjectVoidFunction(host::kActivityClass, host::kActivityGetter, "showAlert",
                                  "(Ljava/lang/String;)V", {host::JValue{text}});
}

bool CJavaHelper::callActivity(const char* methodName) {
    return callObjectVoidFunction(host::kActivityClass, host::kActivityGetter, methodName);
}
