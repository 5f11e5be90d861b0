/*
 * Maps the errno of a failed write to the short reason shown to users; related codes, such as
 * EACCES and EPERM, share one reason.
 */
#include "fs/DiskErrors.h"

#include "text/Encoding.h"
#include "text/TextOps.h"

#include <cerrno>

namespace tuji {

std::string DiskErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return T("磁盘空间不足");
#ifdef EDQUOT
    case EDQUOT:
        return T("超出磁盘配额");
#endif
    case EFBIG:
        return T("文件超出允许的大小");
    case EACCES:
    case EPERM:
        return T("没有写入权限");
    case EROFS:
        return T("磁盘是只读的");
    case ELOOP:
        return T("路径中有链接，不经链接写入");
    case ENOENT:
    case ENOTDIR:
        return T("找不到所在的目录");
    case EIO:
        return T("磁盘读写出错");
    // Any other code is named by its number after "系统错误 ".
    default:
        return T("系统错误 ") + NumberText(error);
    }
}

} // namespace tuji
