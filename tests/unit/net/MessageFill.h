/*
 * Walks a protobuf message's descriptor, derives a number from the seed, the field number and the
 * element index, shapes it to the field's C++ type and stores it. Submessages go through the same
 * function with that number as their seed, so siblings differ, and a depth counter ends the
 * recursion. The same seed and type give the same content. Repeated fields are appended to, so the
 * message passed in should be empty.
 */
#pragma once
// Fills every field of a message (nested messages and one or two elements of each repeated field)
// through reflection, with values that vary with a seed, so round-trip checks see every field on the wire.

#include <cstdint>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace nettest {

inline void fillMessage(google::protobuf::Message& msg, std::uint32_t seed, int depth = 0) {
    using google::protobuf::FieldDescriptor;
    const auto* desc = msg.GetDescriptor();
    const auto* refl = msg.GetReflection();
    for (int i = 0; i < desc->field_count(); ++i) {
        const FieldDescriptor* f = desc->field(i);
        // Unsigned arithmetic, so overflow wraps harmlessly. Seed 1 and field 2 give 2654516767,
        // which is odd, so a repeated field with that number gets two elements.
        const std::uint32_t v = seed * 2654435761u + static_cast<std::uint32_t>(f->number()) * 40503u;
        const int copies = f->is_repeated() ? 1 + static_cast<int>(v % 2) : 1;
        for (int c = 0; c < copies; ++c) {
            const std::uint32_t x = v + static_cast<std::uint32_t>(c) * 7919u;
            const bool rep = f->is_repeated();
            switch (f->cpp_type()) {
                case FieldDescriptor::CPPTYPE_INT32: {
                    // The range is -50000 to 99999, so negative numbers occur too: x = 3 gives
                    // -49997. The cast comes before the subtraction to keep it signed.
                    const auto val = static_cast<std::int32_t>(x % 100000) - (x % 3 == 0 ? 50000 : 0);
                    rep ? refl->AddInt32(&msg, f, val) : refl->SetInt32(&msg, f, val);
                    break;
                }
                case FieldDescriptor::CPPTYPE_INT64: {
                    const auto val = static_cast<std::int64_t>(x) * 1000003 - 7;
                    rep ? refl->AddInt64(&msg, f, val) : refl->SetInt64(&msg, f, val);
                    break;
                }
                case FieldDescriptor::CPPTYPE_UINT32:
                    rep ? refl->AddUInt32(&msg, f, x) : refl->SetUInt32(&msg, f, x);
                    break;
                case FieldDescriptor::CPPTYPE_UINT64: {
                    // Widened before the shift, or the upper bits of x would be lost.
                    const auto val = (static_cast<std::uint64_t>(x) << 20) | 0x5;
                    rep ? refl->AddUInt64(&msg, f, val) : refl->SetUInt64(&msg, f, val);
                    break;
                }
                case FieldDescriptor::CPPTYPE_DOUBLE: {
                    const double val = static_cast<double>(x % 36000) / 100.0 - 180.0;
                    rep ? refl->AddDouble(&msg, f, val) : refl->SetDouble(&msg, f, val);
                    break;
                }
                case FieldDescriptor::CPPTYPE_FLOAT: {
                    const float val = static_cast<float>(x % 1000) / 8.0f;
                    rep ? refl->AddFloat(&msg, f, val) : refl->SetFloat(&msg, f, val);
                    break;
                }
                case FieldDescriptor::CPPTYPE_BOOL:
                    rep ? refl->AddBool(&msg, f, (x & 1) != 0) : refl->SetBool(&msg, f, (x & 1) != 0);
                    break;
                case FieldDescriptor::CPPTYPE_ENUM: {
                    const auto* e = f->enum_type();
                    // Picked by position in the enum's list, not by number, so gaps in the
                    // numbering cannot produce an undeclared value.
                    const auto* val =
                        e->value(static_cast<int>(x % static_cast<std::uint32_t>(e->value_count())));
                    rep ? refl->AddEnum(&msg, f, val) : refl->SetEnum(&msg, f, val);
                    break;
                }
                case FieldDescriptor::CPPTYPE_STRING: {
                    const std::string val = f->name() + "-" + std::to_string(x % 977);
                    rep ? refl->AddString(&msg, f, val) : refl->SetString(&msg, f, val);
                    break;
                }
                case FieldDescriptor::CPPTYPE_MESSAGE: {
                    // Stops endless recursion in types that contain themselves. From depth 7 on,
                    // message fields stay unset, so a required one there would leave the message
                    // incomplete.
                    if (depth > 6) break;
                    google::protobuf::Message* sub =
                        rep ? refl->AddMessage(&msg, f) : refl->MutableMessage(&msg, f);
                    fillMessage(*sub, x, depth + 1);
                    break;
                }
            }
        }
    }
}

}  // namespace nettest
