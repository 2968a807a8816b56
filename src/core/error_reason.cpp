/*
 * Turns an errno value into a short reason, several related codes sharing one text; any other
 * value falls back to its number and the strerror text. The error_code form goes through the
 * code's default error condition, so a code that maps to the generic category reuses the same
 * table.
 */
#include "core/error_reason.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace cellora {

std::string error_reason(int error_number) {
    switch (error_number) {
    case EACCES:
    case EPERM:
        return "没有权限";
    case EROFS:
        return "文件系统只读";
    case ENOSPC:
        return "磁盘已满";
#ifdef EDQUOT
    case EDQUOT:
        return "超出磁盘配额";
#endif
    case ENOENT:
        return "不存在";
    case ENOTDIR:
        return "路径中有一段不是文件夹";
    case EISDIR:
        return "它是一个文件夹";
    case ELOOP:
        return "它是一个符号链接";
    case ENXIO:
        return "它不是普通文件";
    case ENOLCK:
        return "文件系统不支持文件锁";
    case ENOSYS:
    case EOPNOTSUPP:
        return "文件系统不支持这项操作";
    case EMFILE:
    case ENFILE:
        return "打开的文件过多";
    case ENAMETOOLONG:
        return "路径过长";
    case EIO:
        return "读写出错";
    case EAGAIN:
        return "暂时不可用";
    default:
        return fmt::format("错误 {}: {}", error_number, std::strerror(error_number));
    }
}

std::string error_reason(const std::error_code& code) {
    // Windows codes of the system category map to their errno values here.
    const std::error_condition condition = code.default_error_condition();
    if (condition.category() == std::generic_category()) return error_reason(condition.value());
    // A code with no generic mapping keeps its own number and message.
    return fmt::format("错误 {}: {}", code.value(), code.message());
}

} // namespace cellora
