/*
 * Solves Sudoku as an exact-cover problem on a matrix of linked nodes held in index arrays. Each
 * call to run builds a fresh matrix, covers the columns the givens satisfy and lets search fill in
 * the rest; solve and countSolutions differ only in the limit and in whether an answer is written.
 */
#include "dlx_reference.h"

#include <vector>

namespace dlx {

namespace {

// 324 constraint columns: cell, row-digit, column-digit, box-digit. 729 rows
// (cell, digit), four nodes each.
constexpr int columnCount = 324;

// Node 0 is the root, 1 to 324 are the column headers, and the four nodes of row r start at 325 +
// r * 4; run relies on this layout to find a given's nodes.
struct Links {
    std::vector<int> left, right, up, down, column, rowOf, size;
    int root = 0;

    explicit Links() {
        const int nodes = 1 + columnCount + 729 * 4;
        left.resize(nodes);
        right.resize(nodes);
        up.resize(nodes);
        down.resize(nodes);
        column.resize(nodes);
        rowOf.resize(nodes, -1);
        size.assign(columnCount + 1, 0);
        for (int c = 0; c <= columnCount; ++c) {
            left[c] = c == 0 ? columnCount : c - 1;
            right[c] = c == columnCount ? 0 : c + 1;
            up[c] = down[c] = c;
            column[c] = c;
        }
        int node = columnCount + 1;
        for (int r = 0; r < 729; ++r) {
            // Row 100 is cell 11 with digit index 1, a 2 in row 1, column 2, box 0; its four
            // columns are 12, 92, 182 and 245.
            int cell = r / 9, digit = r % 9, row = cell / 9, col = cell % 9,
                box = row / 3 * 3 + col / 3;
            const int cols[4] = {1 + cell, 1 + 81 + row * 9 + digit, 1 + 162 + col * 9 + digit,
                                 1 + 243 + box * 9 + digit};
            int first = node;
            for (int k = 0; k < 4; ++k, ++node) {
                int c = cols[k];
                column[node] = c;
                rowOf[node] = r;
                up[node] = up[c];
                down[node] = c;
                down[up[c]] = node;
                up[c] = node;
                ++size[c];
                left[node] = k == 0 ? first + 3 : node - 1;
                right[node] = k == 3 ? first : node + 1;
            }
        }
    }

    // Removed nodes keep their own links, which is what lets uncover put them back.
    void cover(int c) {
        right[left[c]] = right[c];
        left[right[c]] = left[c];
        for (int i = down[c]; i != c; i = down[i])
            for (int j = right[i]; j != i; j = right[j]) {
                down[up[j]] = down[j];
                up[down[j]] = up[j];
                --size[column[j]];
            }
    }

    void uncover(int c) {
        // Walks up and left, the exact reverse of cover; in another order the saved links would no
        // longer match their neighbours.
        for (int i = up[c]; i != c; i = up[i])
            for (int j = left[i]; j != i; j = left[j]) {
                ++size[column[j]];
                down[up[j]] = j;
                up[down[j]] = j;
            }
        right[left[c]] = c;
        left[right[c]] = c;
    }

    // Counts solutions up to `limit`, keeping the first in `chosen`.
    void search(std::vector<int>& path, std::vector<int>& chosen, int& found, int limit) {
        if (right[root] == root) {
            if (found++ == 0) chosen = path;
            return;
        }
        int best = right[root];
        for (int c = right[best]; c != root; c = right[c])
            if (size[c] < size[best]) best = c;
        // A constraint with no rows left cannot be met; returning before cover leaves nothing to
        // undo.
        if (size[best] == 0) return;
        cover(best);
        // Reaching the limit ends the loop, but the uncovering still runs at each level on the way
        // out.
        for (int r = down[best]; r != best && found < limit; r = down[r]) {
            path.push_back(rowOf[r]);
            for (int j = right[r]; j != r; j = right[j]) cover(column[j]);
            search(path, chosen, found, limit);
            for (int j = left[r]; j != r; j = left[j]) uncover(column[j]);
            path.pop_back();
        }
        uncover(best);
    }
};

int run(const Grid& in, Grid* out, int limit) {
    Links links;
    std::vector<int> path, chosen;
    // Givens: cover their row's columns; a column already covered means a broken rule.
    std::vector<bool> covered(columnCount + 1, false);
    for (int cell = 0; cell < 81; ++cell) {
        if (in[cell] == 0) continue;
        if (in[cell] > 9) return 0;
        int r = cell * 9 + in[cell] - 1;
        int node = columnCount + 1 + r * 4;
        for (int k = 0; k < 4; ++k) {
            int c = links.column[node + k];
            // Two 5s in one row share a row-digit column, so the second finds it covered.
            if (covered[c]) return 0;
            covered[c] = true;
            links.cover(c);
        }
        path.push_back(r);
    }
    int found = 0;
    links.search(path, chosen, found, limit);
    // Row 100 writes 2 into cell 11. With no solution the grid is untouched, so solve leaves the
    // givens there.
    if (found > 0 && out)
        for (int r : chosen) (*out)[r / 9] = static_cast<uint8_t>(r % 9 + 1);
    return found;
}

}  // namespace

bool solve(const Grid& in, Grid& out) {
    out = in;
    return run(in, &out, 1) == 1;
}

int countSolutions(const Grid& in, int limit) {
    return run(in, nullptr, limit);
}

}  // namespace dlx
