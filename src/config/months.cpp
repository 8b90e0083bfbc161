/*
 * Constant table in calendar order: month m is months[m - 1].
 */
#include "config/months.h"

const dates months[12] = {
    {1, "Jan"}, {2, "Feb"}, {3, "Mar"}, {4, "Apr"},  {5, "May"},  {6, "Jun"},
    {7, "Jul"}, {8, "Aug"}, {9, "Sep"}, {10, "Oct"}, {11, "Nov"}, {12, "Dec"},
};
