// The Marketplace page: community projects twelve at a time with search, category pills and a
// sort menu, thumbnails filled in by a second request, and a project's detail view in place.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';

import { EmptyState } from '../../components/EmptyState';
import { focusMainHeading, usePanelEscape } from '../../components/modalStack';
import { Icon } from '../../components/Icon';
import { Pagination } from '../../components/Pagination';
import { SearchBar } from '../../components/SearchBar';
import { SelectDropdown } from '../../components/SelectDropdown';
import type { PageProps } from '../types';
import {
  CATEGORIES,
  PAGE_SIZE,
  SORTS,
  projectNature,
  randomSeed,
  type Category,
  type MarketplacePage as ProjectPage,
  type MarketplaceProject,
  type MediaEntry,
  type Sort,
} from './model';
import { ProjectDetail } from './ProjectDetail';
import { ProjectImage } from './ProjectImage';

import './marketplace.css';

const SEARCH_DELAY_MS = 350;

const SORT_KEYS: Record<Sort, string> = {
  updated: 'marketplace.sort.updated',
  newest: 'marketplace.sort.newest',
  popular: 'marketplace.sort.popular',
  random: 'marketplace.sort.random',
};

function SkeletonCards({ label }: { label: string }) {
  return (
    <div className="marketplace-loading" role="status" aria-busy="true" aria-label={label}>
      <div className="marketplace-grid">
        {Array.from({ length: 8 }, (_, i) => (
          <div key={i} className="project-card project-card--skeleton" aria-hidden="true">
            <div className="skeleton project-card__image" />
            <div className="project-card__body">
              <div className="skeleton skeleton-text" style={{ width: '70%' }} />
              <div className="skeleton skeleton-text skeleton-text--sm" style={{ width: '45%' }} />
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}

export default function MarketplacePage({ addToast }: PageProps) {
  const location = useLocation();
  const navigate = useNavigate();
  const { t, i18n } = useTranslation();
  const [typed, setTyped] = useState('');
  const [applied, setApplied] = useState('');
  const [category, setCategory] = useState<Category>('all');
  const [sort, setSort] = useState<Sort>('updated');
  const [seed, setSeed] = useState(() => randomSeed());
  const [page, setPage] = useState(1);
  const [projects, setProjects] = useState<MarketplaceProject[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  // Raised by "Try again": the same list request once more.
  const [attempt, setAttempt] = useState(0);
  const [media, setMedia] = useState<Record<string, MediaEntry>>({});
  const [open, setOpen] = useState<MarketplaceProject | null>(null);
  const [detailLoading, setDetailLoading] = useState(false);
  // The id whose own detail has replaced the card's data in the open view.
  const detailShown = useRef<string | null>(null);
  const openId = useRef<string | null>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const savedScroll = useRef(0);
  const mediaRef = useRef(media);
  mediaRef.current = media;
  const shownRef = useRef({ projects, applied, category });
  shownRef.current = { projects, applied, category };

  // The typed text applies 350 ms after the last key.
  useEffect(() => {
    const timer = setTimeout(() => {
      const next = typed.trim();
      setApplied((current) => {
        if (current !== next) setPage(1);
        return next;
      });
    }, SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [typed]);

  // One list request per set of inputs; its event is followed only while they stand.
  useEffect(() => {
    let current = true;
    const applyReply = (reply: ProjectPage, fromEvent: boolean) => {
      if (!current) return;
      const samePage = reply.page === page && reply.pageSize === PAGE_SIZE;
      // An empty answer while the catalogue is still on its way is not "no projects": the page
      // keeps loading and the event that follows the catalogue fills it in.
      if (reply.pending && reply.projects.length === 0) return;
      if (!fromEvent || samePage) {
        const shown = shownRef.current;
        const keep =
          reply.projects.length === 0 && shown.projects.length > 0 && shown.applied === '' && shown.category === 'all';
        if (!keep) {
          setTotal(reply.total);
          setProjects(reply.projects);
        }
        // An outage is no empty marketplace: the page says it could not reach it.
        setFailed(reply.unreachable === true && reply.projects.length === 0);
      }
      setLoading(false);
    };
    const input: Record<string, unknown> = { page, pageSize: PAGE_SIZE, search: applied, category, sortBy: sort };
    if (sort === 'random') input.seed = seed;
    setLoading(true);
    window.api.getMarketplaceProjects(input).then(
      (reply) => {
        if (!current) return;
        applyReply(reply as ProjectPage, false);
      },
      (error) => {
        console.error('Failed to load marketplace:', error);
        setFailed(true);
        addToast('error', t('marketplace.connectionError'));
        if (current) setLoading(false);
      },
    );
    const unsubscribe = window.api.onMarketplaceProjectsChanged((payload: unknown) =>
      applyReply(payload as ProjectPage, true),
    );
    return () => {
      current = false;
      unsubscribe();
    };
  }, [applied, category, sort, seed, page, attempt, addToast, t]);

  // Thumbnails and media revisions of the listed projects.
  useEffect(() => {
    if (projects.length === 0) return;
    const ids = projects.map((p) => p.id);
    const known: Record<string, string | null> = {};
    for (const p of projects) known[p.id] = p.mediaRevision ?? mediaRef.current[p.id]?.mediaRevision ?? null;
    window.api.getMarketplaceProjectMedia(ids, known).then(
      (reply) => {
        const entries = (reply ?? []) as MediaEntry[];
        if (entries.length === 0) return;
        setMedia((map) => {
          const next = { ...map };
          for (const entry of entries) next[entry.id] = entry;
          return next;
        });
      },
      (error) => console.error('Failed to load marketplace media:', error),
    );
  }, [projects]);

  // A project opened before the media of its card had come shows them once they do, until its own
  // detail has taken the card's place.
  useEffect(() => {
    setOpen((shown) => {
      const entry = shown ? media[shown.id] : undefined;
      if (!shown || !entry?.thumbnailUrl || detailShown.current === shown.id || shown.screenshots?.length) return shown;
      return { ...shown, screenshots: [entry.thumbnailUrl], thumbnailUrl: entry.thumbnailUrl, mediaRevision: entry.mediaRevision ?? shown.mediaRevision ?? null };
    });
  }, [media]);

  // Scrolls the list container at once (the page scrolls smoothly elsewhere).
  const scrollContent = (top: number) => {
    const element = contentRef.current;
    if (!element) return;
    if (typeof element.scrollTo === 'function') element.scrollTo({ top, behavior: 'instant' });
    else element.scrollTop = top;
  };

  const changePage = (next: number) => {
    setPage(next);
    scrollContent(0);
  };

  const pickSort = (next: Sort) => {
    if (next === 'random') setSeed(randomSeed());
    setSort(next);
    setPage(1);
  };

  const pickCategory = (next: Category) => {
    setCategory(next);
    setPage(1);
  };

  const openProject = (project: MarketplaceProject) => {
    const entry = media[project.id];
    const thumbnail = entry?.thumbnailUrl ?? project.thumbnailUrl ?? null;
    setOpen({
      ...project,
      curseforgeUrl: '',
      iconUrl: null,
      screenshots: entry?.thumbnailUrl ? [entry.thumbnailUrl] : [],
      thumbnailUrl: thumbnail,
      mediaRevision: entry?.mediaRevision ?? project.mediaRevision ?? null,
    });
    detailShown.current = null;
    openedCard.current = project.id;
    setDetailLoading(true);
    // The project view is a step of the browser's history, so Back returns to the list.
    navigate(location.pathname, { state: { marketplaceProject: project.id } });
    savedScroll.current = contentRef.current?.scrollTop ?? 0;
    scrollContent(0);
    openId.current = project.id;
    const settled = () => {
      if (openId.current === project.id) setDetailLoading(false);
    };
    window.api.getMarketplaceProjectDetail(project.id).then(
      (reply) => {
        settled();
        const detail = reply as MarketplaceProject | null;
        if (!detail) return;
        if (openId.current === project.id) detailShown.current = project.id;
        setOpen((shown) => (shown && shown.id === project.id ? detail : shown));
        if (detail.thumbnailUrl || detail.mediaRevision) {
          setMedia((map) => ({
            ...map,
            [detail.id]: { id: detail.id, thumbnailUrl: detail.thumbnailUrl ?? null, mediaRevision: detail.mediaRevision ?? null },
          }));
        }
      },
      (error) => {
        settled();
        console.error('Failed to lazy-load project details:', error);
      },
    );
  };

  const closeProject = useCallback(() => {
    openId.current = null;
    setOpen(null);
  }, []);

  // Back (or any move away from the project's history entry) closes it. The router draws a pushed
  // or popped entry a moment later, too late for a quick Escape or Back: the browser's current
  // entry is what tells whether the project's step is still in the history.
  const entryProject = () => (window.history.state as { usr?: { marketplaceProject?: unknown } } | null)?.usr?.marketplaceProject;
  useEffect(() => {
    const onPop = () => {
      if (openId.current !== null && entryProject() !== openId.current) closeProject();
    };
    window.addEventListener('popstate', onPop);
    return () => window.removeEventListener('popstate', onPop);
  }, [closeProject]);

  const leaveProject = () => {
    if (openId.current !== null && entryProject() === openId.current) navigate(-1);
    else closeProject();
  };
  usePanelEscape(() => {
    if (open) leaveProject();
  });

  // Back in the list: the scroll position it had when the detail opened, and the focus on the card
  // that opened it (the card's button went with the list).
  const listShown = open === null;
  const detailWasOpen = useRef(false);
  const openedCard = useRef<string | null>(null);
  useLayoutEffect(() => {
    if (listShown && detailWasOpen.current) {
      scrollContent(savedScroll.current);
      const id = openedCard.current;
      const card = id === null ? null : contentRef.current?.querySelector<HTMLElement>(`.project-card[data-project-id="${CSS.escape(id)}"]`);
      if (card) card.focus({ preventScroll: true });
      else focusMainHeading();
    }
    detailWasOpen.current = !listShown;
  }, [listShown]);

  const number = new Intl.NumberFormat(i18n.language);

  const list = () => {
    if (loading) return <SkeletonCards label={t('marketplace.loading')} />;
    if (projects.length === 0) {
      return failed ? (
        <div className="marketplace-state marketplace-state--failed" role="alert">
          <EmptyState
            title={t('marketplace.connectionError')}
            description={t('marketplace.connectionErrorDesc')}
            action={
              <button type="button" className="btn btn--primary btn--sm" onClick={() => setAttempt((n) => n + 1)}>
                {t('common.tryAgain')}
              </button>
            }
          />
        </div>
      ) : (
        <div className="marketplace-state marketplace-state--empty">
          <EmptyState
            title={t('marketplace.noProjects')}
            description={applied === '' && category === 'all' ? t('marketplace.noProjectsYet') : t('marketplace.noProjectsHint')}
          />
        </div>
      );
    }
    return (
      <>
        <div className="marketplace-grid">
          {projects.map((project) => {
            const nature = projectNature(project);
            const thumbnail = media[project.id]?.thumbnailUrl ?? project.thumbnailUrl ?? null;
            return (
              <button key={project.id} type="button" className="project-card" data-project-id={project.id} onClick={() => openProject(project)}>
                <div className="project-card__image">
                  <ProjectImage
                    src={thumbnail}
                    lazy
                    className="project-card__thumb"
                    placeholderClassName="project-card__placeholder"
                    placeholder={<Icon name="box" size={28} />}
                  />
                </div>
                <div className="project-card__body">
                  <span className="project-card__name" title={project.name}>
                    {project.name}
                  </span>
                  <span className="project-card__creator">
                    {t('marketplace.by')} {project.creatorName}
                  </span>
                  <p className="project-card__description">{project.description}</p>
                </div>
                <div className="project-card__footer">
                  <span className="project-card__stats">
                    <Icon name="download" size={12} />
                    {number.format(project.downloadsCount ?? 0)}
                  </span>
                  <span className={`project-card__tag project-card__tag--${nature}`}>{t(`marketplace.category.${nature}`)}</span>
                </div>
              </button>
            );
          })}
        </div>
        <Pagination
          page={page}
          total={total}
          pageSize={PAGE_SIZE}
          onChange={changePage}
          ariaLabel={t('navigation.marketplace')}
          rangeKey="marketplace.showingRange"
        />
      </>
    );
  };

  return (
    <div className="marketplace-container" ref={contentRef}>
      {open ? (
        <ProjectDetail project={open} nature={projectNature(open)} loading={detailLoading} onBack={leaveProject} />
      ) : (
        <>
          <header className="marketplace-header">
            <div className="marketplace-header__text">
              <h1 className="marketplace-title">{t('navigation.marketplace')}</h1>
              <p className="marketplace-subtitle">{t('marketplace.subtitle')}</p>
            </div>
            <div className="marketplace-toolbar">
              <SearchBar value={typed} onChange={setTyped} placeholder={t('marketplace.searchPlaceholder')} style={{ flex: 1 }} />
              <SelectDropdown<Sort>
                value={sort}
                onChange={pickSort}
                ariaLabel={t('marketplace.sortLabel')}
                width="200px"
                menuAlign="right"
                options={SORTS.map((value) => ({ value, label: t(SORT_KEYS[value]) }))}
              />
            </div>
          </header>
          <div className="marketplace-categories-wrapper" role="group" aria-label={t('marketplace.categoryLabel')}>
            {CATEGORIES.map((value) => (
              <button
                key={value}
                type="button"
                className={value === category ? 'category-pill category-pill--active' : 'category-pill'}
                aria-pressed={value === category}
                onClick={() => pickCategory(value)}
              >
                {t(`marketplace.filters.${value}`)}
              </button>
            ))}
          </div>
          {list()}
        </>
      )}
    </div>
  );
}
