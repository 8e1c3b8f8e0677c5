// What the library pages (add-ons, worlds) share about their lists: the sort orders with their
// menu, and pages of 100 entries.
import type { SelectGroup } from '../components/SelectDropdown';

export type LibrarySortOrder = 'date-desc' | 'date-asc' | 'size-desc' | 'size-asc' | 'alpha-asc' | 'alpha-desc';

export const LIBRARY_PAGE_SIZE = 100;

export function pageCount(total: number, pageSize = LIBRARY_PAGE_SIZE): number {
  return Math.max(1, Math.ceil(total / pageSize));
}

export function pageOf<T>(list: readonly T[], page: number, pageSize = LIBRARY_PAGE_SIZE): T[] {
  return list.slice((page - 1) * pageSize, page * pageSize);
}

// The sort menu: newest or oldest, largest or smallest, A to Z or Z to A.
export function librarySortGroups(t: (key: string) => string): SelectGroup<LibrarySortOrder>[] {
  return [
    {
      label: t('sort.date'),
      options: [
        { value: 'date-desc', label: t('sort.newestFirst') },
        { value: 'date-asc', label: t('sort.oldestFirst') },
      ],
    },
    {
      label: t('sort.size'),
      options: [
        { value: 'size-desc', label: t('sort.largestFirst') },
        { value: 'size-asc', label: t('sort.smallestFirst') },
      ],
    },
    {
      label: t('sort.name'),
      options: [
        { value: 'alpha-asc', label: t('sort.aToZ') },
        { value: 'alpha-desc', label: t('sort.zToA') },
      ],
    },
  ];
}
