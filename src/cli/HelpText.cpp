// The texts of "tuji --help" and "tuji COMMAND --help".

#include "cli/CommandLine.h"

#include <cstring>

namespace tuji {

// The text printed for "tuji --help". It is a raw string literal, so its line breaks and spacing
// reach the terminal as written, and the source must stay UTF-8. The exit statuses it names are
// kExitSucceeded, kExitSomeFailed, kExitUsage and kExitStopped, and the item line it describes is
// the one ItemLine writes, so a change to either belongs here too.
const char* GeneralHelp() {
    return R"(用法：tuji [命令 [选项…] [参数…]]

不带参数时打开窗口。带命令时不开窗口，也不需要显示器：按窗口中该页保存在
设置文件里的设置工作，选项只改变这一次运行，从不写回设置文件。

命令：
  collect [关键词…]       关键词采集图片（不给关键词时用页面保存的关键词列表）
  download [列表文件|-]   下载图片：按地址列表批量下载（- 从标准输入读列表；
                          不给时用页面保存的地址列表）
  rehost [文章目录]       转存文章图片（不给时用页面保存的文章目录）
  modify [图片目录]       修改图片（不给时用上次在窗口中选择的目录）

通用选项：
  --settings 文件         改用另一个设置文件（只读）；默认的“图片目录”和
                          “关键词目录”随之放在该文件旁边
  -q, --quiet             不显示进度
  -h, --help              显示帮助；tuji 命令 --help 列出该命令的选项
  -V, --version           显示版本

输出：每一项结束时在标准输出写一行“状态<TAB>来源<TAB>结果路径或原因”，
状态为 saved、identical、failed、excluded、modified；进度写在标准错误。
退出状态：0 全部成功，1 有失败项，2 用法错误，130 被 Ctrl-C 停止（不再开始
新的项目，正在进行的项目完成或中止，不留下写了一半的文件）。
)";
}

namespace {

// Each command's page of options is aligned with spaces by hand, so an edit must keep the columns
// lined up.
const char* const kCollectHelp = R"(用法：tuji collect [选项…] [关键词…]

关键词采集图片：每个关键词的图片下载到保存目录下以关键词命名的文件夹。
  -o, --output 目录       保存目录（默认：页面的“保存目录”，否则“关键词目录”）
  --max 数量|all          每个关键词最多采集图片数
  --size all|large|medium|small|wallpaper      尺寸
  --type all|animated|still                    类型（全部、动态、静态）
  --colour all|red|orange|yellow|green|grass|blue|purple|pink|brown|black|white|bandw
                          颜色（也可写 --color）
  --naming auto|name|path|title                保存名称（自动命名、原图片名、
                          原图片路径、图片标题）
  -j, --threads 1-10      同时下载的线程数
  --address-only, --no-address-only            仅保存图片地址（每个关键词一个 .txt）
  --settings 文件, -q, --quiet, -h, --help
)";

// Lists the options DownloadOptions accepts, plus the common ones; --naming offers no title here,
// as RunDownload calls NamingOption with withTitle false.
const char* const kDownloadHelp = R"(用法：tuji download [选项…] [列表文件|-]

下载图片：列表每行一个图片地址（UTF-8 或 GBK），- 从标准输入读取。
  -o, --output 目录       保存目录（没有时创建；默认：页面的“保存目录”，否则
                          “图片目录”）
  --naming auto|name|path 保存名称（自动命名、原图片名、原图片路径）
  -j, --threads 1-10      同时下载的线程数
  --settings 文件, -q, --quiet, -h, --help
)";

const char* const kRehostHelp = R"(用法：tuji rehost [选项…] [文章目录]

转存文章图片：结果写在文章目录下的“转存结果”中。
  --filter 模式           文章文件过滤，多个用 | 隔开（如 "*.htm|*.html"）
  --image-folder 目录     图片存放目录（如 files/img）
  --old-domain 域名       相对旧域：相对地址前补的域名
  --new-domain 域名       相对新域：改写后的地址前加的域名
  --exclude 模式          排除地址（通配符，多个用 | 隔开）
  -j, --threads 1-10      同时下载的线程数
  --wildcard-search       用通配符搜索列出文件（窗口中右击开始按钮）
  --settings 文件, -q, --quiet, -h, --help
)";

// Every option of ModifyOptions appears here; --keep-if-smaller and --keep-if-larger also accept
// X, × or * between the numbers, as SizeLimits does.
const char* const kModifyHelp = R"(用法：tuji modify [选项…] [图片目录]

修改图片：结果写回原文件，或用 --new-folder 写到“目录(修改)”。
  --filter 模式           图片类型，多个用 | 隔开（如 "*.jpg|*.png"）
  --subfolders, --no-subfolders                包含子文件夹
  --new-folder, --no-new-folder                新目录保存修改
  --watermark-text 文字   加文字水印（| 隔开随机选用的多组文字；可用 #年 #月
                          #日 #时 #分 #秒）；--no-watermark-text 不加
  --watermark-image 文件  加图像水印；--no-watermark-image 不加
  --key-colour RRGGBB|none                     图像水印的透明色
  --corner top-left|bottom-left|top-right|bottom-right   水印方位
  --edge 像素             边缘距离
  --font 字体, --font-size 磅, --text-colour RRGGBB, --background RRGGBB|none
                          文字水印的字体、大小、颜色和背景色
  --scale 百分比          缩放尺寸；--no-scale 不缩放
  --keep-if-smaller 宽x高 小于该尺寸时保持原尺寸（0 表示不检查该边）
  --keep-if-larger 宽x高  大于该尺寸时保持原尺寸；--always-scale 不检查
  --format jpg|bmp|gif|tiff|png|webp           转换到指定格式；--no-format 不转换
  --quality 1-100         JPG、WEBP 的质量
  --md5, --no-md5         改变 MD5 值
  --wildcard-search       用通配符搜索列出文件（窗口中右击开始按钮）
  --settings 文件, -q, --quiet, -h, --help
)";

} // namespace

// Compares the name exactly, letter case included; a name that is none of the four gives an empty
// string rather than a null pointer, so the result can always be printed.
const char* CommandHelp(const char* command) {
    if (std::strcmp(command, "collect") == 0) return kCollectHelp;
    if (std::strcmp(command, "download") == 0) return kDownloadHelp;
    if (std::strcmp(command, "rehost") == 0) return kRehostHelp;
    if (std::strcmp(command, "modify") == 0) return kModifyHelp;
    return "";
}

} // namespace tuji
