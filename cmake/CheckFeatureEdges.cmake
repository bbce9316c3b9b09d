# Fails when a file of App includes a header of a feature folder (app/features/<name>/) that is
# not its own, unless the edge is one of those below. Each edge is "<from> -> <to>": <from> is
# a path prefix of the including file under app/ ("*" for any file), <to> a path prefix of the
# included header. A new edge between features is a design decision: add it here with its reason.
set(allowed_edges
    # The entry point starts the offline desktop edition.
    "main_offline_desktop -> features/offline_desktop/"

    # The signed-in user and the current branch: every read and write is scoped by them (the
    # resource cache, the offline queues, the screens that print the branch's name).
    "* -> features/auth/"
    "* -> features/admin/models/branch.h"
    "* -> features/admin/providers/branch_provider.h"

    # The ordering core and catalogue data that every feature builds on: the point-of-sale
    # models and providers (with the order history's notifier), the order records, the
    # catalogue services, and the pricing zones that price a table.
    "features/ -> features/pos/models/"
    "features/ -> features/pos/providers/"
    "features/ -> features/orders/models/"
    "features/ -> features/manager/providers/"
    "features/ -> features/admin/models/pricing_zone.h"
    "features/ -> features/admin/providers/pricing_zones_provider.h"

    # The offline desktop edition swaps local services in for the other features' services,
    # reads and writes their records, and its shell shows their pages.
    "features/offline_desktop/data/ -> features/"
    "features/offline_desktop/providers/ -> features/"
    "features/offline_desktop/views/offline_desktop_pages.cpp -> features/"

    # The order service's follow-up refreshes the kitchen orders; the offline sales projection
    # reads the report date range.
    "features/pos/providers/order_service.cpp -> features/kds/providers/kds_provider.h"
    "features/pos/providers/order_service_projection.cpp -> features/admin/providers/report_date_range_provider.h"

    # The table screen opens the transfer sheet.
    "features/pos/views/table_selection_view.cpp -> features/orders/views/transfer_order_sheet.h"

    # Edit in POS moves the cart to the order's edit, as every switch of the cart's table does.
    "features/orders/controllers/order_detail_actions.cpp -> features/pos/controllers/cart_place.h"

    # Menu Mgmt opens the menu import.
    "features/manager/controllers/menu_item_management.cpp -> features/offline_desktop/data/offline_menu_import.h"

    # The dashboard shares the reports' records, providers and figure formats.
    "features/analytics/ -> features/admin/models/report_models.h"
    "features/analytics/ -> features/admin/providers/reports_provider.h"
    "features/analytics/ -> features/admin/controllers/report_formats.h"

    # Printing: receipts of orders, kitchen tickets from the kitchen orders, and the branding
    # dialog's saves (the branch profile and the logo file).
    "core/printer/ -> features/orders/models/"
    "core/printer/kot_auto_print_service.cpp -> features/kds/services/"
    "core/printer/printer_settings_controller.cpp -> features/offline_desktop/data/offline_local_files.h"
    "core/printer/printer_settings_controller.cpp -> features/offline_desktop/providers/offline_desktop_session.h"

    # The navigation helpers set the shell's page index.
    "core/routing/shell_navigation.cpp -> features/offline_desktop/providers/offline_desktop_shell_index_provider.h"

    # The connectivity centre shows the offline queue.
    "core/widgets/connectivity_health_center.cpp -> features/pos/providers/offline_order_queue_provider.h"
)

function(starts_with text prefix out)
    string(LENGTH "${prefix}" length)
    string(SUBSTRING "${text}" 0 ${length} head)
    if(head STREQUAL prefix)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE files "${APP_DIR}/*.h" "${APP_DIR}/*.cpp")
set(offenders)
foreach(f IN LISTS files)
    file(RELATIVE_PATH rel "${APP_DIR}" "${f}")
    set(own "")
    if(rel MATCHES "^(features/[^/]+/)")
        set(own "${CMAKE_MATCH_1}")
    endif()
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]features/")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" target
                             "${line}")
        if(own)
            starts_with("${target}" "${own}" inside)
            if(inside)
                continue()
            endif()
        endif()
        set(ok FALSE)
        foreach(edge IN LISTS allowed_edges)
            string(REGEX REPLACE "^(.*) -> (.*)$" "\\1" from "${edge}")
            string(REGEX REPLACE "^(.*) -> (.*)$" "\\2" to "${edge}")
            set(from_ok TRUE)
            if(NOT from STREQUAL "*")
                starts_with("${rel}" "${from}" from_ok)
            endif()
            starts_with("${target}" "${to}" to_ok)
            if(from_ok AND to_ok)
                set(ok TRUE)
                break()
            endif()
        endforeach()
        if(NOT ok)
            list(APPEND offenders "${rel} -> ${target}")
        endif()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Includes between feature folders that no allowed edge names:\n  ${text}")
endif()
