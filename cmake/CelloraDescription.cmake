# What Cellora is and does, said once. The Debian package's description, the
# AppStream file and the manual page are all made from these, so a feature is
# described here and nowhere else. No semicolons in the texts: the feature
# lists are CMake lists.
set(CELLORA_SUMMARY "Watch the laptop battery, see when it will run out and how it wears")
set(CELLORA_SUMMARY_ZH "随时查看笔记本电池，预估何时耗尽，记录电池损耗")
set(CELLORA_DESCRIPTION
    "Cellora reads the laptop battery every second and keeps each reading in a log. Its window shows the charge, whether mains power is connected, the charging or discharging power, the capacities, health and voltage of the battery, and a forecast of when it will run empty or be full.")
set(CELLORA_DESCRIPTION_ZH
    "Cellora 每秒读取一次笔记本电池，并把每次读数记入日志。窗口显示电量、是否接通电源、充电或放电功率、电池的容量、健康度和电压，以及预计耗尽或充满的时间。")
set(CELLORA_FEATURES
    "A chart of the charge history, coloured by charging, on battery and high drain"
    "A forecast chart that extends the history to the predicted empty time"
    "A list of past sessions with their change, duration and average power"
    "A tray icon with the charge as digits, and notices when the power source changes or the battery drains fast"
    "Reminders at a chosen low charge and at a chosen charge limit"
    "A daily health log with the cycle count, the loss of capacity per month and how long a full charge lasts, and a battery report to keep or send"
    "A console mode that only logs, for machines without a desktop")
set(CELLORA_FEATURES_ZH
    "电量历史图表，按充电、使用电池和高耗电着色"
    "耗尽预估图表，把历史曲线延伸到预计耗尽的时刻"
    "历史记录列表，列出每段的电量变化、时长和平均功率"
    "托盘图标以数字显示电量，切换电源或耗电过快时发出通知"
    "低电量提醒和充电上限提醒，提醒的电量可以自选"
    "每日电池健康记录：循环次数、每月容量损耗和满电续航，并可导出电池报告"
    "控制台模式只记录日志，适用于没有桌面的机器")
set(CELLORA_NOTE "The program's texts are in Simplified Chinese.")

# `text` broken into lines of at most `width` characters at spaces; lines
# after the first start with `indent`.
function(cellora_wrap out text width indent)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND result "${line}\n${indent}")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

# The same texts in the forms each file takes.
set(CELLORA_METAINFO_DESCRIPTION
    "    <p>\n      ${CELLORA_DESCRIPTION}\n    </p>\n    <p xml:lang=\"zh_CN\">\n      ${CELLORA_DESCRIPTION_ZH}\n    </p>\n    <ul>\n")
set(CELLORA_MAN_FEATURES "")
set(CELLORA_DEBIAN_FEATURES "")
foreach(feature feature_zh IN ZIP_LISTS CELLORA_FEATURES CELLORA_FEATURES_ZH)
  string(APPEND CELLORA_METAINFO_DESCRIPTION
         "      <li>${feature}</li>\n      <li xml:lang=\"zh_CN\">${feature_zh}</li>\n")
  string(APPEND CELLORA_MAN_FEATURES ".IP \\(bu 2\n${feature}.\n")
  cellora_wrap(wrapped "* ${feature}" 72 "   ")
  string(APPEND CELLORA_DEBIAN_FEATURES "\n ${wrapped}")
endforeach()
cellora_wrap(CELLORA_DEBIAN_DESCRIPTION "${CELLORA_DESCRIPTION}" 72 "")
string(APPEND CELLORA_METAINFO_DESCRIPTION "    </ul>\n    <p>${CELLORA_NOTE}</p>")
